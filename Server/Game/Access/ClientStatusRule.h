#pragma once
// "clientStatus"/{match id}: the statuses the server derives from the heartbeats; read-only, and
// only for the match's participants.
#include "Server/Access/ICollectionRule.h"

namespace Whitmoor::Server::Game {

class ClientStatusRule : public Server::Access::ICollectionRule {
public:
    Server::Access::AccessDecision CanRead(const Server::Access::ReadRequest& request) const override;
};

}  // namespace Whitmoor::Server::Game
