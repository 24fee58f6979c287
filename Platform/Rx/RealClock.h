#pragma once
// The wall of real time: a monotonic clock counting from its creation, untouched by any game time
// scale or by changes to the system date. Safe to read from any thread.

#include <chrono>

#include "Platform/Rx/IClock.h"

namespace Whitmoor::Platform::Rx {

class RealClock : public IClock {
public:
    RealClock();
    Duration Now() const override;
    // The steady-clock instant of a time on this clock, for waiting on a condition variable.
    std::chrono::steady_clock::time_point ToSteady(Duration time) const { return _origin + time; }

    // The process-wide clock; its zero is the first time it is asked for, early in start-up.
    static RealClock& Instance();

private:
    std::chrono::steady_clock::time_point _origin;
};

}  // namespace Whitmoor::Platform::Rx
