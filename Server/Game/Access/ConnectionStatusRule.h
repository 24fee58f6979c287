#pragma once
// "connectionStatus"/{match id}: each player's heartbeat. A participant updates only their own
// "players.ID.updatedAt" (always the server's time, so nobody can claim a future heartbeat) and
// "players.ID.matchPhase" (a phase name). Nobody reads it but the server.
#include "Server/Access/ICollectionRule.h"

namespace Whitmoor::Server::Game {

class ConnectionStatusRule : public Server::Access::ICollectionRule {
public:
    Server::Access::AccessDecision CanWrite(const Server::Access::WriteRequest& request) const override;
};

}  // namespace Whitmoor::Server::Game
