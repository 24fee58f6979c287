#pragma once
// Adds the rules of the game's collections to the server's access policy.
#include <cstddef>

#include "Server/Access/AccessPolicy.h"
#include "Server/Store/IDocumentStore.h"

namespace Whitmoor::Server::Game {

class GameAccessRules {
public:
    static void AddTo(Server::Access::AccessPolicy& policy, Store::IDocumentStore& store,
                      std::size_t maxEmotionMessages);
};

}  // namespace Whitmoor::Server::Game
