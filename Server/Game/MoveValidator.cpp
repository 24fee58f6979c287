#include "Server/Game/MoveValidator.h"

#include <algorithm>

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
    if (current.Phase == GetDescription(Constants::MatchPhase::Midday)) {
        for (const auto& tile : current.FindMovableTiles()) {
            Match next = current.Clone();
            next.PlaceToken(tile.Position);
            states.push_back(std::move(next));
        }
    } else if (current.Phase == GetDescription(Constants::MatchPhase::Night)) {
        const auto crimable = current.FindCrimableTiles();
        for (const auto& tile : crimable) {
            Match next = current.Clone();
            next.CommitCrime(tile, false);
            states.push_back(std::move(next));
        }
        if (crimable.empty()) {
            Match next = current.Clone();
            next.CommitCrime(std::nullopt, true);
            states.push_back(std::move(next));
        }
        if (current.CanSkipCrime()) {
            Match next = current.Clone();
            next.CommitCrime(std::nullopt, false);
            states.push_back(std::move(next));
        }
    } else if (current.Phase == GetDescription(Constants::MatchPhase::ProvisionalVote)) {
        for (const auto& [id, seat] : current.Players) {
            if (id != current.TurnPlayerId) {
                Match next = current.Clone();
                next.UpdateProvisionalVote(id);
                states.push_back(std::move(next));
            }
        }
    }
    return states;
}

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
    std::vector<Match> states;
    try {
        states = LegalNextStates(current);
    } catch (const std::exception& e) {
        // The rules refuse a corrupt stored record; nothing can be played on it.
        return std::string("The stored match cannot be played on: ") + e.what();
    }
    const auto matches = std::count(states.begin(), states.end(), proposed);
    if (matches != 1) {
        return "The new match is not one legal move from the stored one";
    }
    return std::nullopt;
}

}  // namespace Whitmoor::Server::Game
