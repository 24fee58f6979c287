/*
 * Lets a caller read a document only if it exists and Participants::Seats finds them in its stored
 * data; any other read is denied.
 */
#include "Server/Game/Access/ClientStatusRule.h"

#include "Server/Game/Access/Participants.h"

namespace Whitmoor::Server::Game {

using Server::Access::AccessDecision;

AccessDecision ClientStatusRule::CanRead(const Server::Access::ReadRequest& request) const {
    if (!request.Current.Exists || !Participants::Seats(request.Current.Data, request.CallerId)) {
        return AccessDecision::Deny();
    }
    return AccessDecision::Allow();
}

}  // namespace Whitmoor::Server::Game
