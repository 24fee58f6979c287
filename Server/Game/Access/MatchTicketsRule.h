#pragma once
// "matchTicketPools"/{pool}/"matchTickets"/{player id}: a ticket is read and deleted by its owner
// (the player whose id names it); only the server writes tickets.
#include "Server/Access/ICollectionRule.h"

namespace Whitmoor::Server::Game {

class MatchTicketsRule : public Server::Access::ICollectionRule {
public:
    Server::Access::AccessDecision CanRead(const Server::Access::ReadRequest& request) const override;
    Server::Access::AccessDecision CanWrite(const Server::Access::WriteRequest& request) const override;
};

}  // namespace Whitmoor::Server::Game
