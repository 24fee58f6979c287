/*
 * Holds time as an atomic nanosecond count that moves only forward.
 */
#include "Platform/Rx/ManualClock.h"

#include <stdexcept>

namespace Whitmoor::Platform::Rx {

ManualClock::ManualClock(Duration start) : _now(start.count()) {}

Duration ManualClock::Now() const {
    return Duration(_now.load());
}

void ManualClock::Advance(Duration step) {
    if (step < Duration::zero()) {
        throw std::invalid_argument("A clock cannot go back");
    }
    _now.fetch_add(step.count());
}

void ManualClock::AdvanceTo(Duration time) {
    auto current = _now.load();
    // A failed exchange reloads current, so the loop ends once the clock has reached the time.
    while (time.count() > current && !_now.compare_exchange_weak(current, time.count())) {
    }
}

}  // namespace Whitmoor::Platform::Rx
