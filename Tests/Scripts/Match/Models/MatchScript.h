#pragma once
// Real records for model and view-model tests: a seeded starting record and a whole match played
// by the rules with simple fixed choices (first free tile, first crimable tile, vote for the next
// seat), so every state a test looks at is one the rules can reach.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Scripts/Common/Random/IRandomSource.h"
#include "Scripts/Match/Common/LocalMatchGenerator.h"
#include "Scripts/Match/Entities/MatchEntity.h"

namespace Whitmoor::Tests::MatchScript {

using Scripts::Match::Entities::MatchEntity;

inline MatchEntity Start(const std::string& type, int numPlayers, const std::string& myId = "me",
                         std::uint64_t seed = 7) {
    using Scripts::Title::Common::Rules;
    auto random = Scripts::Common::Random::MakeSeededRandom(seed);
    const auto map = numPlayers == 4   ? Rules::MapType::Map4A
                     : numPlayers == 5 ? Rules::MapType::Map5A
                                       : Rules::MapType::Map6A;
    auto match = Scripts::Match::Common::LocalMatchGenerator::MakeSoloMatchEntity(myId, "Me", "Easy",
                                                                                  numPlayers, map, *random);
    match.Type = type;
    return match;
}

inline std::string FirstOtherThan(const MatchEntity& match, const std::string& playerId) {
    for (const auto& [id, player] : match.Players) {
        if (id != playerId) {
            return id;
        }
    }
    return {};
}

// The next state by one move of the turn player; the match must not be in FinalVote or Result.
inline MatchEntity Step(const MatchEntity& match) {
    auto next = match.Clone();
    if (match.Phase == "Midday") {
        next.PlaceToken(match.FindMovableTiles().front().Position);
    } else if (match.Phase == "Night") {
        auto crimable = match.FindCrimableTiles();
        if (crimable.empty()) {
            next.CommitCrime(std::nullopt, true);
        } else {
            next.CommitCrime(crimable.front(), false);
        }
    } else if (match.Phase == "ProvisionalVote") {
        next.UpdateProvisionalVote(FirstOtherThan(match, match.TurnPlayerId));
    } else {
        throw std::logic_error("no scripted move in " + match.Phase);
    }
    return next;
}

// Every state from start up to and including the first FinalVote record.
inline std::vector<MatchEntity> PlayToFinalVote(const MatchEntity& start) {
    std::vector<MatchEntity> states{start};
    while (states.back().Phase != "FinalVote") {
        states.push_back(Step(states.back()));
    }
    return states;
}

// An ended four-player rank match as the result flow stores it: played by the rules (the first seed
// whose play has crimes on nights 1 and 2, no forced skip), then every player votes Jack (Jack votes
// someone else) and the detectives win. Every state, the ended record last.
inline std::vector<MatchEntity> PlayEndedRankMatch() {
    std::vector<MatchEntity> states;
    for (std::uint64_t seed = 1; seed < 100; ++seed) {
        states = PlayToFinalVote(Start("Rank", 4, "me", seed));
        if (states.size() == 15) {
            break;
        }
    }
    auto ended = states.back().Clone();
    const auto jack = ended.FindJackPlayerId();
    for (const auto& [id, player] : ended.Players) {
        ended.FinalVotes.insert_or_assign(id, {id, id == jack ? FirstOtherThan(ended, id) : jack});
    }
    ended.Phase = "Result";
    ended.IsEnded = true;
    ended.Winner = "Detective";
    ended.MostVotedPlayer =
        std::make_shared<Scripts::Match::Entities::MatchPlayerEntity>(ended.Players.at(jack));
    states.push_back(ended);
    return states;
}

}  // namespace Whitmoor::Tests::MatchScript
