/*
 * Stamps work with a due time from the clock and runs it from a timer queue when the frame loop
 * asks. One-shot work is queued with a zero period, which is why periodic work must have a
 * positive one.
 */
#include "Platform/Rx/MainThreadScheduler.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "Platform/Rx/ManualClock.h"
#include "Platform/Rx/RealClock.h"

namespace Whitmoor::Platform::Rx {

MainThreadScheduler::MainThreadScheduler(IClock& clock, std::size_t maxItemsPerRun)
    : _clock(&clock), _maxItemsPerRun(maxItemsPerRun) {}

MainThreadScheduler& MainThreadScheduler::Instance() {
    static MainThreadScheduler scheduler(RealClock::Instance());
    return scheduler;
}

Disposable MainThreadScheduler::Schedule(std::function<void()> action) {
    return _queue.Add(_clock->Now(), Duration::zero(), std::move(action));
}

Disposable MainThreadScheduler::Schedule(Duration delay, std::function<void()> action) {
    // A negative delay counts as zero, so the action is due now.
    return _queue.Add(_clock->Now() + std::max(delay, Duration::zero()), Duration::zero(), std::move(action));
}

Disposable MainThreadScheduler::SchedulePeriodic(Duration initialDelay, Duration period,
                                                 std::function<void()> action) {
    if (period <= Duration::zero()) {
        throw std::invalid_argument("A periodic action needs a positive period");
    }
    return _queue.Add(_clock->Now() + std::max(initialDelay, Duration::zero()), period, std::move(action));
}

std::size_t MainThreadScheduler::RunDue() {
    // Time and sequence limit are fixed before the first action, so work the actions queue stays
    // outside this pass.
    const Duration now = _clock->Now();
    const auto limit = _queue.NextSequence();
    std::size_t ran = 0;
    while (ran < _maxItemsPerRun) {
        auto action = _queue.PopDue(now, limit);
        if (!action) {
            break;
        }
        ++ran;
        (*action)();
    }
    return ran;
}

void MainThreadScheduler::AdvanceBy(Duration step) {
    auto* manual = dynamic_cast<ManualClock*>(_clock);
    if (manual == nullptr) {
        throw std::logic_error("AdvanceBy needs a ManualClock");
    }
    if (step < Duration::zero()) {
        throw std::invalid_argument("A clock cannot go back");
    }
    // From 0 s with a 2 s step and timers at 1 s and 3 s, the clock stops at 1 s to run the first,
    // then ends at 2 s with the second still queued.
    const Duration target = manual->Now() + step;
    for (;;) {
        auto due = _queue.NextDue();
        if (!due || *due > target) {
            break;
        }
        manual->AdvanceTo(*due);
        // With a cap of zero nothing ever leaves the queue, so the loop would not end.
        if (RunDue() == 0 && _maxItemsPerRun == 0) {
            break;
        }
    }
    manual->AdvanceTo(target);
}

}  // namespace Whitmoor::Platform::Rx
