#pragma once
// Where the game's background loops and functions take the wall time from: calendar time, written
// into documents as timestamps and compared with the times stored there, so it may jump when the
// host's clock is set. (Platform/Rx's IClock is the client's monotonic clock, another thing.) The
// server runs on the system clock; tests pass a ManualWallClock so that deadlines pass without
// waiting.
#include <chrono>

namespace Whitmoor::Server::Game {

using TimePoint = std::chrono::system_clock::time_point;

class IWallClock {
public:
    virtual ~IWallClock() = default;
    virtual TimePoint Now() const = 0;
};

}  // namespace Whitmoor::Server::Game
