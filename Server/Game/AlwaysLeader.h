#pragma once
// The lock of a lone instance (the SQLite store serves one process): always the leader.
#include "Server/Game/ILeaderLock.h"

namespace Whitmoor::Server::Game {

class AlwaysLeader final : public ILeaderLock {
public:
    bool Hold() override { return true; }
    void Release() override {}
};

}  // namespace Whitmoor::Server::Game
