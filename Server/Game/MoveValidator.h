#pragma once
// Checks a whole-match write the way the rules would make it: the move the submitted document
// claims (the turn player's new token, tonight's crime or skip, the newest provisional vote) is
// checked and applied to a clone of the stored match by the rules' own checked moves, and the
// submitted document must equal the result exactly, with no keys a match does not have. A refusal
// names the rules' reason. Stateless; any thread.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Scripts/Match/Entities/MatchEntity.h"

namespace Whitmoor::Server::Game {

class MoveValidator {
public:
    using Match = Scripts::Match::Entities::MatchEntity;

    // Every state one legal move leads to from current (none outside the turn-based phases).
    static std::vector<Match> LegalNextStates(const Match& current);
    // nullopt when submitted is a legal next state of current; otherwise why not.
    static std::optional<std::string> Check(const Match& current, const nlohmann::ordered_json& submitted);
};

}  // namespace Whitmoor::Server::Game
