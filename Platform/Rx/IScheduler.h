#pragma once
// Where and when work runs: a queue drained by the frame loop (the main thread) or a worker
// thread. Every time-based operator reads the time from its scheduler's clock.

#include <functional>

#include "Platform/Rx/Disposable.h"
#include "Platform/Rx/IClock.h"

namespace Whitmoor::Platform::Rx {

class IScheduler {
public:
    virtual ~IScheduler() = default;

    virtual const IClock& Clock() const = 0;
    Duration Now() const { return Clock().Now(); }

    // Runs the action as soon as the scheduler gets to it, never inside this call. Disposing the
    // handle before then cancels it. Any thread may schedule.
    virtual Disposable Schedule(std::function<void()> action) = 0;
    // Runs the action once `delay` has passed on the scheduler's clock.
    virtual Disposable Schedule(Duration delay, std::function<void()> action) = 0;
    // Runs the action after `initialDelay`, then every `period` (which must be positive) until
    // disposed. Due times stay on the period's grid; ticks missed by a late scheduler are skipped,
    // not run in a burst.
    virtual Disposable SchedulePeriodic(Duration initialDelay, Duration period,
                                        std::function<void()> action) = 0;
};

}  // namespace Whitmoor::Platform::Rx
