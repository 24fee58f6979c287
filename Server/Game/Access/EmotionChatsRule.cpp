/*
 * Guards the lists of stamps players send during a match. Reads and writes both need an existing
 * document in which Participants::Seats finds the caller under "messages". A write carries the
 * caller's whole list, so CanWrite compares it with the stored one: old entries come first,
 * unchanged, and only those after them go through IsStamp.
 */
#include "Server/Game/Access/EmotionChatsRule.h"

#include <algorithm>

#include "Server/Core/DocumentData.h"
#include "Server/Game/Access/Participants.h"

namespace Whitmoor::Server::Game {

using Server::Access::AccessDecision;
using Json = Store::Json;

namespace {
bool IsStamp(const Json& message) {
    // Two fields, both of them named, leaves no room for extra data in a stamp.
    if (!message.is_object() || message.size() != 2 || !message.contains("emotionId") ||
        !message.contains("createdAt")) {
        return false;
    }
    const Json& id = message["emotionId"];
    const Json& at = message["createdAt"];
    // One to four digits: "12" passes, "12345" and "-1" do not. The empty test is needed because
    // all_of is true for an empty string.
    const bool digits =
        id.is_string() && !id.get_ref<const std::string&>().empty() &&
        id.get_ref<const std::string&>().size() <= 4 &&
        std::all_of(id.get_ref<const std::string&>().begin(), id.get_ref<const std::string&>().end(),
                    [](char c) { return c >= '0' && c <= '9'; });
    // A time text is bounded in length but not parsed.
    const bool time = (at.is_string() && at.get_ref<const std::string&>().size() <= 64) ||
                      Core::DocumentData::IsServerTimestampMarker(at);
    return digits && time;
}
}  // namespace

AccessDecision EmotionChatsRule::CanRead(const Server::Access::ReadRequest& request) const {
    if (!request.Current.Exists || !Participants::Seats(request.Current.Data, request.CallerId, "messages")) {
        return AccessDecision::Deny();
    }
    return AccessDecision::Allow();
}

AccessDecision EmotionChatsRule::CanWrite(const Server::Access::WriteRequest& request) const {
    if (request.Kind != Store::WriteOp::Kind::Update || !request.Current.Exists ||
        !Participants::Seats(request.Current.Data, request.CallerId, "messages")) {
        return AccessDecision::Deny();
    }
    const std::string key = "messages." + request.CallerId;
    if (request.Updates.size() != 1 || !request.Updates.contains(key)) {
        return AccessDecision::Deny("A player writes only their own stamps");
    }
    const Json& next = request.Updates[key];
    const Json& before = request.Current.Data["messages"][request.CallerId];
    // A stored value that is not an array counts as no stamps, so every entry sent is then checked
    // as new.
    const std::size_t kept = before.is_array() ? before.size() : 0;
    // With 3 stamps kept and a limit of 50, lists of 4 to 50 pass; sending the same 3 again is
    // denied.
    if (!next.is_array() || next.size() <= kept || next.size() > _maxMessages) {
        return AccessDecision::Deny("The stamp list only grows, and only so far");
    }
    for (std::size_t i = 0; i < next.size(); ++i) {
        if (i < kept ? next[i] != before[i] : !IsStamp(next[i])) {
            return AccessDecision::Deny(
                "Sent stamps stay as they were; a new stamp is an emotion id and a time");
        }
    }
    return AccessDecision::Allow();
}

}  // namespace Whitmoor::Server::Game
