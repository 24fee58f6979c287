/*
 * Ties a ticket to its owner by document id: callers may read or delete only the ticket whose id
 * equals their own.
 */
#include "Server/Game/Access/MatchTicketsRule.h"

namespace Whitmoor::Server::Game {

using Server::Access::AccessDecision;

AccessDecision MatchTicketsRule::CanRead(const Server::Access::ReadRequest& request) const {
    return request.Path.Id() == request.CallerId ? AccessDecision::Allow() : AccessDecision::Deny();
}

AccessDecision MatchTicketsRule::CanWrite(const Server::Access::WriteRequest& request) const {
    // Tested before ownership, so creating or updating is refused even under the caller's own id.
    if (request.Kind != Store::WriteOp::Kind::Delete) {
        return AccessDecision::Deny("Tickets are made by v1CreateTicket");
    }
    return request.Path.Id() == request.CallerId ? AccessDecision::Allow() : AccessDecision::Deny();
}

}  // namespace Whitmoor::Server::Game
