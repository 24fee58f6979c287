/*
 * Decides whether a heartbeat write may go through. CanWrite first demands an update of an
 * existing document that seats the caller, then checks each updated key against the caller's own
 * prefix; the first bad key refuses the whole write.
 */
#include "Server/Game/Access/ConnectionStatusRule.h"

#include "Scripts/Common/Constants.h"
#include "Scripts/Common/Extensions/EnumExtensions.h"
#include "Server/Core/DocumentData.h"
#include "Server/Game/Access/Participants.h"

namespace Whitmoor::Server::Game {

using Server::Access::AccessDecision;
using Server::Access::WriteRequest;

namespace {
// Matches the exact GetDescription text, case included. A phase missing from this list is refused
// in heartbeats, so a new one has to be added here.
bool IsPhaseName(const Store::Json& value) {
    using Scripts::Common::Constants;
    using Scripts::Common::Extensions::GetDescription;
    if (!value.is_string()) {
        return false;
    }
    for (auto phase :
         {Constants::MatchPhase::Midday, Constants::MatchPhase::Night, Constants::MatchPhase::ProvisionalVote,
          Constants::MatchPhase::FinalVote, Constants::MatchPhase::Result}) {
        if (value.get_ref<const std::string&>() == GetDescription(phase)) {
            return true;
        }
    }
    return false;
}
}  // namespace

AccessDecision ConnectionStatusRule::CanWrite(const WriteRequest& request) const {
    if (request.Kind != Store::WriteOp::Kind::Update || !request.Current.Exists ||
        !Participants::Seats(request.Current.Data, request.CallerId)) {
        return AccessDecision::Deny();
    }
    // The closing dot ends the id: caller "ab" gets "players.ab.", which no key of player "abc"
    // starts with. Keys are compared whole, so replacing all of "players.ab" is denied as well.
    const std::string prefix = "players." + request.CallerId + ".";
    for (const auto& [key, value] : request.Updates.items()) {
        if (key == prefix + "updatedAt") {
            if (!Core::DocumentData::IsServerTimestampMarker(value)) {
                return AccessDecision::Deny("A heartbeat's \"updatedAt\" is the server's time");
            }
        } else if (key == prefix + "matchPhase") {
            if (!IsPhaseName(value)) {
                return AccessDecision::Deny("\"matchPhase\" must be a phase name");
            }
        } else {
            return AccessDecision::Deny("A player writes only their own heartbeat");
        }
    }
    return AccessDecision::Allow();
}

}  // namespace Whitmoor::Server::Game
