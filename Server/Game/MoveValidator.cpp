/*
 * Judges a submitted match document by replaying it: Check parses it, reads off which single move
 * it claims, plays that move on a copy of the stored match through the rules' own checked methods,
 * and accepts only if the result equals the submission. The claim is just a hint for choosing the
 * move; the equality decides. LegalNextStates works the other way, trying each candidate move of
 * the current phase and returning the matches the legal ones lead to. Neither changes the stored
 * match.
 */
#include "Server/Game/MoveValidator.h"

#include <fmt/format.h>

#include "Scripts/Common/Constants.h"
#include "Scripts/Common/Extensions/EnumExtensions.h"
#include "Scripts/Match/Entities/MatchEntityJson.h"

namespace Whitmoor::Server::Game {

namespace {

using Scripts::Common::Constants;
using Scripts::Common::Extensions::GetDescription;
using Json = nlohmann::ordered_json;

// Every key of submitted, at every depth, is one the record's own document form has.
bool HasOnlyRecordKeys(const Json& submitted, const Json& canonical) {
    // canonical is written back from the parsed record, so a key the parser ignored is missing
    // there and is caught here; the record comparison in Check could not see it. Values are not
    // compared: {"a": 1} passes against {"a": 2}.
    if (submitted.is_object()) {
        if (!canonical.is_object()) {
            return false;
        }
        for (const auto& [key, value] : submitted.items()) {
            const auto it = canonical.find(key);
            if (it == canonical.end() || !HasOnlyRecordKeys(value, *it)) {
                return false;
            }
        }
        return true;
    }
    if (submitted.is_array()) {
        if (!canonical.is_array() || canonical.size() != submitted.size()) {
            return false;
        }
        for (std::size_t i = 0; i < submitted.size(); ++i) {
            if (!HasOnlyRecordKeys(submitted[i], canonical[i])) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

std::vector<MoveValidator::Match> MoveValidator::LegalNextStates(const Match& current) {
    std::vector<Match> states;
    // Every candidate goes through the rules' own check; only the legal ones are played.
    const auto keepIfLegal = [&](const Scripts::Match::Entities::MoveResult& check, const auto& apply) {
        if (check) {
            // Each state starts from its own copy, so one candidate's move never shows in the
            // next.
            Match next = current.Clone();
            apply(next);
            states.push_back(std::move(next));
        }
    };
    if (current.Phase == GetDescription(Constants::MatchPhase::Midday)) {
        for (const auto& tile : current.Tiles) {
            keepIfLegal(current.CheckPlaceToken(tile.Position),
                        [&](Match& next) { next.PlaceToken(tile.Position); });
        }
    } else if (current.Phase == GetDescription(Constants::MatchPhase::Night)) {
        for (const auto& tile : current.Tiles) {
            keepIfLegal(current.CheckCommitCrime(tile, false),
                        [&](Match& next) { next.CommitCrime(tile, false); });
        }
        // A night can also end without a crime tile, so both ways of skipping are tried, forced
        // and not.
        for (const bool forced : {true, false}) {
            keepIfLegal(current.CheckCommitCrime(std::nullopt, forced),
                        [&](Match& next) { next.CommitCrime(std::nullopt, forced); });
        }
    } else if (current.Phase == GetDescription(Constants::MatchPhase::ProvisionalVote)) {
        for (const auto& [id, seat] : current.Players) {
            keepIfLegal(current.CheckProvisionalVote(id),
                        [&](Match& next) { next.UpdateProvisionalVote(id); });
        }
    }
    // Phases other than these three give an empty list.
    return states;
}

namespace {

// The move proposed claims, read off what it changed (a new vote, the turn player's token moved,
// tonight's crime or forced skip), else the move of the stored phase; applied to next by the
// checked rules. Whatever else proposed changes is caught by the comparison afterwards.
Scripts::Match::Entities::MoveResult ApplyClaimedMove(MoveValidator::Match& next,
                                                      const MoveValidator::Match& proposed) {
    using Scripts::Match::Entities::MoveResult;
    // Any change in the number counts as a claimed vote, a removal too, so that the count check
    // below refuses it: from 2 votes only 3 passes, not 1 or 4.
    const bool addsVote = proposed.ProvisionalVotes.size() != next.ProvisionalVotes.size();
    const auto token = proposed.Tokens.find(next.TurnPlayerId);
    const auto stored = next.Tokens.find(next.TurnPlayerId);
    const bool movesToken = token != proposed.Tokens.end() && stored != next.Tokens.end() &&
                            !(token->second.Position == stored->second.Position);
    // Days count from 1 and histories from 0, so day 3 reads entry 2. On day 0 the cast gives a
    // huge index, but the Day test comes first and night stays null.
    const auto today = static_cast<std::size_t>(next.Day - 1);
    const auto* night = next.Day >= 1 && today < proposed.InvestigationHistories.size()
                            ? &proposed.InvestigationHistories[today]
                            : nullptr;
    const bool endsNight = night != nullptr && (night->CrimeTile || night->IsForceSkipCrime);

    // A visible change picks the move whatever the phase, leaving the rules to judge whether it is
    // due; the phase decides only when none of the three changes is seen.
    if (addsVote ||
        (!movesToken && !endsNight && next.Phase == GetDescription(Constants::MatchPhase::ProvisionalVote))) {
        if (proposed.ProvisionalVotes.size() != next.ProvisionalVotes.size() + 1) {
            return MoveResult::Illegal("A provisional vote adds exactly one vote");
        }
        return next.TryUpdateProvisionalVote(proposed.ProvisionalVotes.back().VotedId);
    }
    if (movesToken || (!endsNight && next.Phase == GetDescription(Constants::MatchPhase::Midday))) {
        if (token == proposed.Tokens.end()) {
            return MoveResult::Illegal("The turn player's token is missing");
        }
        return next.TryPlaceToken(token->second.Position);
    }
    if (endsNight || next.Phase == GetDescription(Constants::MatchPhase::Night)) {
        if (night == nullptr) {
            return MoveResult::Illegal("Tonight's history is missing");
        }
        return next.TryCommitCrime(night->CrimeTile, night->IsForceSkipCrime);
    }
    return MoveResult::Illegal(
        fmt::format("No move is played on the whole match in the {0} phase", next.Phase));
}

}  // namespace

std::optional<std::string> MoveValidator::Check(const Match& current, const Json& submitted) {
    Match proposed;
    try {
        proposed = Scripts::Match::Entities::MatchFromDocument(submitted);
    } catch (const std::exception& e) {
        return std::string("The document is not a match record: ") + e.what();
    }
    if (!HasOnlyRecordKeys(submitted, Scripts::Match::Entities::ToDocument(proposed))) {
        return "The document has keys a match record does not have";
    }
    Match next = current.Clone();
    try {
        if (const auto move = ApplyClaimedMove(next, proposed); !move) {
            return "The new match is not one legal move from the stored one: " + move.Reason();
        }
    } catch (const std::exception& e) {
        // The rules refuse a corrupt stored record; nothing can be played on it.
        return std::string("The stored match cannot be played on: ") + e.what();
    }
    // next now holds the stored match with the one move and its effects. A submission with a new
    // vote and a shifted token is played as the vote alone, so the extra shift makes the two
    // differ here and it is refused.
    if (!(next == proposed)) {
        return "The new match is not one legal move from the stored one: it changes more than the move does";
    }
    return std::nullopt;
}

}  // namespace Whitmoor::Server::Game
