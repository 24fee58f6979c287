#pragma once
// Matches for the game server's tests: made by the server's own factory with a fixed seed, and
// driven through their phases by the rules, so each test starts from a real record.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Scripts/Common/Random/IRandomSource.h"
#include "Scripts/Match/Entities/MatchEntity.h"
#include "Server/Game/MatchFactory.h"
#include "Server/Game/MoveValidator.h"

namespace Whitmoor::Tests::Game {

using Scripts::Match::Entities::MatchEntity;

// Player ids "p0", "p1", ...; everyone joined.
inline MatchEntity MakeTestMatch(int numPlayers, const std::string& type = "Rank", std::uint64_t seed = 1) {
    std::vector<Server::Game::SeatRequest> seats;
    for (int i = 0; i < numPlayers; ++i) {
        seats.push_back({"p" + std::to_string(i), "Player " + std::to_string(i), false, true});
    }
    Server::Game::MatchPlan plan;
    plan.Id = "m" + std::to_string(seed);
    plan.Type = type;
    plan.Now = "2026-01-01T00:00:00.000000Z";
    auto random = Scripts::Common::Random::MakeSeededRandom(seed);
    return Server::Game::MatchFactory::MakeMatch(plan, seats, *random);
}

// The first legal next state.
inline MatchEntity StepFirst(const MatchEntity& match) {
    return Server::Game::MoveValidator::LegalNextStates(match).front();
}

// A legal next state drawn from the generator (always taking the first could make Jack skip by
// force forever).
inline MatchEntity StepRandom(const MatchEntity& match, Scripts::Common::Random::IRandomSource& random) {
    auto states = Server::Game::MoveValidator::LegalNextStates(match);
    return states.at(static_cast<std::size_t>(random.Range(0, static_cast<int>(states.size()))));
}

// Plays seeded random legal moves until the phase is reached.
inline MatchEntity PlayUntil(MatchEntity match, const std::string& phase, std::uint64_t seed = 7) {
    auto random = Scripts::Common::Random::MakeSeededRandom(seed);
    for (int moves = 0; match.Phase != phase; ++moves) {
        if (moves > 1000) {
            throw std::runtime_error("the match never reached " + phase);
        }
        match = StepRandom(match, *random);
    }
    return match;
}

inline std::string IdOfIdentity(const MatchEntity& match, const std::string& identity, int skip = 0) {
    for (const auto& [id, seat] : match.Players) {
        if (seat.Identity == identity && skip-- == 0) {
            return id;
        }
    }
    return {};
}

}  // namespace Whitmoor::Tests::Game
