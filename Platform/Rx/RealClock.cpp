/*
 * Times are steady-clock distances from _origin, which is taken at construction; duration_cast
 * cuts off any fraction finer than Duration.
 */
#include "Platform/Rx/RealClock.h"

namespace Whitmoor::Platform::Rx {

RealClock::RealClock() : _origin(std::chrono::steady_clock::now()) {}

Duration RealClock::Now() const {
    return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now() - _origin);
}

RealClock& RealClock::Instance() {
    static RealClock clock;
    return clock;
}

}  // namespace Whitmoor::Platform::Rx
