#pragma once
// A wall clock that moves only when told to; tests and the bench drive deadlines with it. Any
// thread may read or advance it.
#include <chrono>
#include <mutex>

#include "Server/Game/IWallClock.h"

namespace Whitmoor::Server::Game {

class ManualWallClock final : public IWallClock {
public:
    explicit ManualWallClock(TimePoint start = std::chrono::system_clock::now()) : _now(start) {}

    TimePoint Now() const override {
        std::lock_guard lock(_mutex);
        return _now;
    }
    void Advance(std::chrono::system_clock::duration step) {
        std::lock_guard lock(_mutex);
        _now += step;
    }
    void Set(TimePoint now) {
        std::lock_guard lock(_mutex);
        _now = now;
    }

private:
    mutable std::mutex _mutex;
    TimePoint _now;
};

}  // namespace Whitmoor::Server::Game
