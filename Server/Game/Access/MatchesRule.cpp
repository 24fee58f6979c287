/*
 * Decides which reads and writes of a stored match a player may make. Both entry points first
 * require the caller to be a key of the stored players map; writes then split by kind, a
 * whole-document set going to the move check and a field update to a short list of permitted
 * changes. Verdicts start from the stored document rather than from what the request claims, and
 * an update that fits no permitted form is refused. Client statuses are fetched only when someone
 * other than the turn player sends a move.
 */
#include "Server/Game/Access/MatchesRule.h"

#include <algorithm>

#include "Scripts/Common/Constants.h"
#include "Scripts/Common/Extensions/EnumExtensions.h"
#include "Scripts/Match/Entities/MatchEntityJson.h"
#include "Server/Game/Access/Participants.h"
#include "Server/Game/GamePaths.h"
#include "Server/Game/MoveValidator.h"

namespace Whitmoor::Server::Game {

using Scripts::Common::Constants;
using Scripts::Common::Extensions::GetDescription;
using Scripts::Match::Entities::MatchEntity;
using Server::Access::AccessDecision;
using Server::Access::ReadRequest;
using Server::Access::WriteRequest;
using Json = Store::Json;

namespace {

// Serves as the test for a started match. With NumPlayers 6 and five seats filled and joined it
// gives false; all_of alone would pass them, so the size test is needed.
bool AllJoined(const MatchEntity& match) {
    return static_cast<int>(match.Players.size()) == match.NumPlayers &&
           std::all_of(match.Players.begin(), match.Players.end(),
                       [](const auto& e) { return e.second.IsJoined; });
}

// One of the three signs is enough, so a match with an end time is over even while both flags are
// false.
bool IsOver(const MatchEntity& match) {
    return match.IsEnded || match.IsInvalid || !match.EndedAt.is_null();
}

// A missing players map, player or flag reads as false, so an absent status never grants a right.
bool FlagOf(const Json& statuses, const std::string& playerId, const char* flag) {
    if (!statuses.is_object() || !statuses.contains("players") || !statuses["players"].is_object()) {
        return false;
    }
    const Json& players = statuses["players"];
    return players.contains(playerId) && players[playerId].is_object() &&
           players[playerId].value(flag, false);
}

}  // namespace

AccessDecision MatchesRule::CanRead(const ReadRequest& request) const {
    if (!request.Current.Exists || !Participants::Seats(request.Current.Data, request.CallerId)) {
        return AccessDecision::Deny();
    }
    return AccessDecision::Allow();
}

AccessDecision MatchesRule::CanWrite(const WriteRequest& request) const {
    // Checked against the stored players, so a caller cannot gain a seat through the data being
    // written.
    if (!request.Current.Exists || !Participants::Seats(request.Current.Data, request.CallerId)) {
        return AccessDecision::Deny();
    }
    switch (request.Kind) {
        case Store::WriteOp::Kind::Set:
            return CanSetWhole(request);
        case Store::WriteOp::Kind::Update:
            return CanUpdateFields(request);
        default:
            return AccessDecision::Deny("A match is neither made nor deleted by a player");
    }
}

AccessDecision MatchesRule::CanSetWhole(const WriteRequest& request) const {
    MatchEntity current;
    try {
        current = Scripts::Match::Entities::MatchFromDocument(request.Current.Data);
    } catch (const std::exception&) {
        return AccessDecision::Deny("The stored match cannot be played on");
    }
    if (IsOver(current) || !AllJoined(current)) {
        return AccessDecision::Deny("The match is not being played");
    }
    // The turn player skips the store read. For another caller both flags must hold in the match's
    // status document: the caller is master client and the turn player is disconnected.
    if (request.CallerId != current.TurnPlayerId) {
        const auto statuses = _store.Get(GamePaths::Client(current.Id));
        const bool acting = statuses.Exists && FlagOf(statuses.Data, request.CallerId, "isMasterClient") &&
                            FlagOf(statuses.Data, current.TurnPlayerId, "isDisconnected");
        if (!acting) {
            return AccessDecision::Deny(
                "Only the turn player moves, or the master client for a disconnected one");
        }
    }
    // A value returned by Check is the reason for refusal; an empty result lets the write through.
    if (const auto why = MoveValidator::Check(current, request.NewData)) {
        return AccessDecision::Deny(*why);
    }
    return AccessDecision::Allow();
}

AccessDecision MatchesRule::CanUpdateFields(const WriteRequest& request) const {
    const Json& updates = request.Updates;
    const Json& stored = request.Current.Data;
    MatchEntity current;
    try {
        current = Scripts::Match::Entities::MatchFromDocument(stored);
    } catch (const std::exception&) {
        return AccessDecision::Deny("The stored match cannot be changed");
    }
    const std::string& caller = request.CallerId;

    const std::string joinedKey = "players." + caller + ".isJoined";
    // The size test keeps other fields from riding along: for caller p1, {"players.p1.isJoined":
    // true} matches, but with "phase" added it falls through to the last refusal.
    if (updates.size() == 1 && updates.contains(joinedKey)) {
        if (updates[joinedKey] != true) {
            return AccessDecision::Deny("A player only marks themselves joined");
        }
        if (IsOver(current)) {
            return AccessDecision::Deny("The match is over");
        }
        // A room starts when its creator joins, which must wait until every seat is taken.
        if (static_cast<int>(current.Players.size()) != current.NumPlayers) {
            return AccessDecision::Deny("The room is not full yet");
        }
        return AccessDecision::Allow();
    }

    const std::string voteKey = "finalVotes." + caller;
    if (updates.size() == 1 && updates.contains(voteKey)) {
        const Json& vote = updates[voteKey];
        if (IsOver(current) || current.Phase != GetDescription(Constants::MatchPhase::FinalVote)) {
            return AccessDecision::Deny("Final votes are cast only during the final vote");
        }
        // A size of 2 leaves no room for extra members, and the string test must precede get_ref
        // below, which throws on another type.
        if (!vote.is_object() || vote.size() != 2 || !vote.contains("voterId") || !vote.contains("votedId") ||
            vote["voterId"] != caller || !vote["votedId"].is_string()) {
            return AccessDecision::Deny(
                "A final vote is {\"voterId\": own id, \"votedId\": another player's id}");
        }
        const std::string& voted = vote["votedId"].get_ref<const std::string&>();
        if (voted == caller || !current.Players.contains(voted)) {
            return AccessDecision::Deny("A final vote names another player of the match");
        }
        return AccessDecision::Allow();
    }

    // Starts false for an empty update, which the loop would otherwise leave true and so allow.
    // {"isEnded": true} passes; adding "phase" to it does not.
    bool onlyEndFlags = !updates.empty();
    for (const auto& [key, value] : updates.items()) {
        onlyEndFlags = onlyEndFlags && (key == "isInvalid" || key == "isEnded") && value == true;
    }
    if (onlyEndFlags) {
        if (AllJoined(current)) {
            return AccessDecision::Deny("A started match cannot be given up");
        }
        return AccessDecision::Allow();
    }
    return AccessDecision::Deny(
        "Players change only their own joined flag, their final vote, or give up an unstarted match");
}

}  // namespace Whitmoor::Server::Game
