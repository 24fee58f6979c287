#pragma once
// Where the game's background loops and functions take the time from. The server runs on the
// system clock; tests pass a ManualClock so that deadlines pass without waiting.
#include <chrono>

namespace Whitmoor::Server::Game {

using TimePoint = std::chrono::system_clock::time_point;

class IClock {
public:
    virtual ~IClock() = default;
    virtual TimePoint Now() const = 0;
};

}  // namespace Whitmoor::Server::Game
