/*
 * Checks a proposed move against a record without changing it. Each check first compares the match
 * phase with the one the move belongs to, then asks the record itself which tiles or votes are
 * open, and returns the first reason for refusal as text, or nullopt when there is none. The
 * checks keep no state, so an answer holds only for the record as it was passed in and must be
 * asked for again after a move.
 */
#include "Apps/whitmoor-cli/MoveLegality.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "Scripts/Common/Constants.h"
#include "Scripts/Common/Extensions/EnumExtensions.h"

namespace Whitmoor::Apps::Cli {
namespace {

using Scripts::Common::Constants;
using Scripts::Common::Extensions::GetDescription;
using Scripts::Match::Entities::MatchEntity;
using Scripts::Match::Entities::PositionEntity;
using Scripts::Match::Entities::TileEntity;

// The record stores its phase as text, so the comparison uses the description of the enum value.
// The move argument is the command word shown in the message.
std::optional<std::string> CheckPhase(const MatchEntity& match, Constants::MatchPhase phase,
                                      const char* move) {
    if (match.Phase != GetDescription(phase)) {
        return fmt::format("{0} is only allowed in the {1} phase; the match is in {2}", move,
                           GetDescription(phase), match.Phase);
    }
    return std::nullopt;
}

bool Contains(const std::vector<TileEntity>& tiles, const PositionEntity& position) {
    return std::any_of(tiles.begin(), tiles.end(),
                       [&](const TileEntity& tile) { return tile.Position.IsSamePosition(position); });
}

std::string Describe(const PositionEntity& position) {
    return fmt::format("({0}, {1})", position.X, position.Z);
}

}  // namespace

std::optional<std::string> MoveLegality::CheckPlace(const MatchEntity& match,
                                                    const PositionEntity& position) {
    if (auto wrongPhase = CheckPhase(match, Constants::MatchPhase::Midday, "place")) {
        return wrongPhase;
    }
    // The record works out the free tiles, so this check and the message cover board edge, tokens
    // and crime tiles with one lookup.
    if (!Contains(match.FindMovableTiles(), position)) {
        return fmt::format("{0} is not a free tile: it is off the board, taken by a token or a crime tile",
                           Describe(position));
    }
    return std::nullopt;
}

std::optional<std::string> MoveLegality::CheckCrime(const MatchEntity& match,
                                                    const PositionEntity& position) {
    if (auto wrongPhase = CheckPhase(match, Constants::MatchPhase::Night, "crime")) {
        return wrongPhase;
    }
    if (!Contains(match.FindCrimableTiles(), position)) {
        return fmt::format("{0} is not a free tile next to Jack's token", Describe(position));
    }
    return std::nullopt;
}

std::optional<std::string> MoveLegality::CheckSkip(const MatchEntity& match) {
    if (auto wrongPhase = CheckPhase(match, Constants::MatchPhase::Night, "skip")) {
        return wrongPhase;
    }
    // This test comes before CanSkipCrime: with no tile open the operator is sent to force-skip,
    // whatever happened the night before.
    if (match.FindCrimableTiles().empty()) {
        return std::string("no tile can take a crime tonight: the night ends in a forced skip (force-skip)");
    }
    if (!match.CanSkipCrime()) {
        return std::string("Jack skipped voluntarily last night and may not skip again tonight");
    }
    return std::nullopt;
}

// The counterpart of CheckSkip: on a given night the list of crimable tiles is either empty, which
// rules out skip, or not, which rules out force-skip. The two are therefore never both legal.
std::optional<std::string> MoveLegality::CheckForceSkip(const MatchEntity& match) {
    if (auto wrongPhase = CheckPhase(match, Constants::MatchPhase::Night, "force-skip")) {
        return wrongPhase;
    }
    const auto crimable = match.FindCrimableTiles();
    if (!crimable.empty()) {
        return fmt::format(
            "a forced skip needs a night without a crimable tile; {0} tile(s) can take a crime",
            crimable.size());
    }
    return std::nullopt;
}

std::optional<std::string> MoveLegality::CheckProvisionalVote(const MatchEntity& match,
                                                              const std::string& votedId) {
    if (auto wrongPhase = CheckPhase(match, Constants::MatchPhase::ProvisionalVote, "vote")) {
        return wrongPhase;
    }
    if (!match.Players.contains(votedId)) {
        return fmt::format("{0} is not a player of this match", votedId);
    }
    // The voter is the player on turn, so a vote for TurnPlayerId is a vote for oneself.
    if (votedId == match.TurnPlayerId) {
        return fmt::format("{0} may not vote for themselves", votedId);
    }
    return std::nullopt;
}

}  // namespace Whitmoor::Apps::Cli
