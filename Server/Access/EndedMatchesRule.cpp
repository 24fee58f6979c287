/*
 * Lets a player read or write a match only by their seat in its "players" object. Seats does that
 * test for both the stored and the new data, and CanWrite needs it to hold for each one that
 * applies. CanQuery is not overridden, so queries are refused.
 */
#include "Server/Access/EndedMatchesRule.h"

namespace Whitmoor::Server::Access {

namespace {
// With players {"u1": {"playerId": "u1"}}, u1 has a seat and u2 has none. If u1's seat said "u2",
// it would count for neither.
bool Seats(const Json& match, const std::string& callerId) {
    if (!match.is_object() || !match.contains("players") || !match["players"].is_object()) {
        return false;
    }
    const Json& players = match["players"];
    if (!players.contains(callerId)) {
        return false;
    }
    const Json& seat = players[callerId];
    // The seat's own id, when given, must agree with its key.
    return seat.is_object() && (!seat.contains("playerId") || seat["playerId"] == callerId);
}
}  // namespace

AccessDecision EndedMatchesRule::CanRead(const ReadRequest& request) const {
    if (request.Current.Exists && !Seats(request.Current.Data, request.CallerId)) {
        return AccessDecision::Deny();
    }
    return AccessDecision::Allow();
}

AccessDecision EndedMatchesRule::CanWrite(const WriteRequest& request) const {
    using Kind = Store::WriteOp::Kind;
    // Update and Delete stop here, so the checks below can rely on NewData being the whole
    // document.
    if (request.Kind != Kind::Set && request.Kind != Kind::Create) {
        return AccessDecision::Deny("An ended match is written whole");
    }
    // The stored match is tested apart from the new one; otherwise a caller could replace a match
    // of others by adding a seat for themselves to the new data.
    if (request.Current.Exists && !Seats(request.Current.Data, request.CallerId)) {
        return AccessDecision::Deny();
    }
    if (!Seats(request.NewData, request.CallerId)) {
        return AccessDecision::Deny("A player writes only a match in which they sit");
    }
    const Json& id = request.NewData.contains("id") ? request.NewData["id"] : Json();
    if (!id.is_null() && (!id.is_string() || id.get_ref<const std::string&>() != request.Path.Id())) {
        return AccessDecision::Deny("A match's \"id\" must be its document id");
    }
    return AccessDecision::Allow();
}

}  // namespace Whitmoor::Server::Access
