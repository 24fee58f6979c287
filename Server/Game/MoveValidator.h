#pragma once
// Checks a whole-match write the way the rules would make it: every legal operation of the
// current phase (a placement on a movable tile, a crime on a crimable tile, an allowed or forced
// skip, a provisional vote for another player) is applied to a clone of the stored match, and the
// submitted document must equal exactly one of the results, with no keys a match does not have.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Scripts/Match/Entities/MatchEntity.h"

namespace Whitmoor::Server::Game {

class MoveValidator {
public:
    using Match = Scripts::Match::Entities::MatchEntity;

    // Every state one legal operation leads to from current (none outside the turn-based phases).
    static std::vector<Match> LegalNextStates(const Match& current);
    // nullopt when submitted is a legal next state of current; otherwise why not.
    static std::optional<std::string> Check(const Match& current, const nlohmann::ordered_json& submitted);
};

}  // namespace Whitmoor::Server::Game
