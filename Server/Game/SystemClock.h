#pragma once
// The wall clock, for a server in service.
#include "Server/Game/IClock.h"

namespace Whitmoor::Server::Game {

class SystemClock final : public IClock {
public:
    TimePoint Now() const override { return std::chrono::system_clock::now(); }
};

}  // namespace Whitmoor::Server::Game
