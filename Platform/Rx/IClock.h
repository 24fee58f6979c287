#pragma once
// A source of monotonic time for schedulers, timers and count-downs. Time is counted from the
// clock's own zero (the start of the app for the real clock) and never goes back.

#include <chrono>
#include <cmath>

namespace Whitmoor::Platform::Rx {

using Duration = std::chrono::nanoseconds;

// Seconds as a Duration, rounded to the nearest nanosecond (0.1 s is exactly 100 ms).
inline Duration Seconds(double seconds) {
    return std::chrono::round<Duration>(std::chrono::duration<double>(seconds));
}

inline double ToSeconds(Duration duration) {
    return std::chrono::duration<double>(duration).count();
}

class IClock {
public:
    virtual ~IClock() = default;
    // Time since the clock's zero; safe to read from any thread.
    virtual Duration Now() const = 0;
    double NowSeconds() const { return ToSeconds(Now()); }
};

}  // namespace Whitmoor::Platform::Rx
