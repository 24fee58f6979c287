#pragma once
// The wall clock, for a server in service.
#include "Server/Game/IWallClock.h"

namespace Whitmoor::Server::Game {

class SystemWallClock final : public IWallClock {
public:
    TimePoint Now() const override { return std::chrono::system_clock::now(); }
};

}  // namespace Whitmoor::Server::Game
