#pragma once
// The main thread's work queue: actions and timers that the frame loop runs by calling RunDue once
// per frame. Any thread may schedule; only the main thread (the caller of RunDue) runs actions, so
// ObserveOn(MainThreadScheduler::Instance()) is how work moves to the main thread.

#include <cstddef>
#include <functional>
#include <optional>

#include "Platform/Rx/Disposable.h"
#include "Platform/Rx/IClock.h"
#include "Platform/Rx/IScheduler.h"
#include "Platform/Rx/TimerQueue.h"

namespace Whitmoor::Platform::Rx {

class MainThreadScheduler : public IScheduler {
public:
    static constexpr std::size_t DefaultMaxItemsPerRun = 1000;

    // The clock must outlive the scheduler. Tests pass a ManualClock.
    explicit MainThreadScheduler(IClock& clock, std::size_t maxItemsPerRun = DefaultMaxItemsPerRun);
    MainThreadScheduler(const MainThreadScheduler&) = delete;
    MainThreadScheduler& operator=(const MainThreadScheduler&) = delete;

    // The process-wide scheduler on the real clock, drained by the engine's frame loop.
    static MainThreadScheduler& Instance();

    const IClock& Clock() const override { return *_clock; }
    Disposable Schedule(std::function<void()> action) override;
    Disposable Schedule(Duration delay, std::function<void()> action) override;
    Disposable SchedulePeriodic(Duration initialDelay, Duration period,
                                std::function<void()> action) override;

    // Runs, in time order, the actions due now that were queued before this call, at most the cap
    // per call; the rest wait for the next call. Work queued by these actions waits too, so a busy
    // frame cannot spin forever. A periodic action runs at most once per call. An exception thrown
    // by an action leaves this call; the queue stays intact. Returns the number of actions run.
    std::size_t RunDue();

    void SetMaxItemsPerRun(std::size_t maxItemsPerRun) { _maxItemsPerRun = maxItemsPerRun; }
    std::size_t MaxItemsPerRun() const { return _maxItemsPerRun; }
    std::size_t PendingCount() const { return _queue.Size(); }
    std::optional<Duration> NextDueTime() const { return _queue.NextDue(); }

    // Tests: moves the ManualClock to each due time in turn up to now + `step`, running what is
    // due at each (so every timer sees its own due time as "now"), then leaves the clock at the
    // end. Throws std::logic_error when the clock is not a ManualClock.
    void AdvanceBy(Duration step);
    void AdvanceBy(double seconds) { AdvanceBy(Seconds(seconds)); }

    // Drops everything queued (tests, shutdown).
    void Clear() { _queue.Clear(); }

private:
    IClock* _clock;
    std::size_t _maxItemsPerRun;
    TimerQueue _queue;
};

}  // namespace Whitmoor::Platform::Rx
