/*
 * One thread loops in Run: it runs what is due, then sleeps until the next due time or a wake-up.
 * Callers on other threads put work in _queue, which has its own lock, while _mutex guards
 * _generation and _stopping, the two values the sleeping thread checks.
 */
#include "Platform/Rx/WorkerScheduler.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

#include "Platform/Rx/Errors.h"

namespace Whitmoor::Platform::Rx {

// _thread is declared last, so the queue, mutex and flags that Run uses exist before it starts.
WorkerScheduler::WorkerScheduler() : _thread([this] { Run(); }) {}

WorkerScheduler::~WorkerScheduler() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    // Waits for an action already running to finish.
    _thread.join();
}

WorkerScheduler& WorkerScheduler::Instance() {
    static WorkerScheduler scheduler;
    return scheduler;
}

Disposable WorkerScheduler::Add(Duration due, Duration period, std::function<void()> action) {
    auto handle = _queue.Add(due, period, std::move(action));
    {
        std::lock_guard lock(_mutex);
        // Raised after the push, so a worker that sees the new generation also finds the new
        // entry.
        ++_generation;
    }
    _wake.notify_all();
    return handle;
}

Disposable WorkerScheduler::Schedule(std::function<void()> action) {
    return Add(_clock.Now(), Duration::zero(), std::move(action));
}

Disposable WorkerScheduler::Schedule(Duration delay, std::function<void()> action) {
    return Add(_clock.Now() + std::max(delay, Duration::zero()), Duration::zero(), std::move(action));
}

Disposable WorkerScheduler::SchedulePeriodic(Duration initialDelay, Duration period,
                                             std::function<void()> action) {
    // The queue reads a zero period as "run once", so it is refused here.
    if (period <= Duration::zero()) {
        throw std::invalid_argument("A periodic action needs a positive period");
    }
    return Add(_clock.Now() + std::max(initialDelay, Duration::zero()), period, std::move(action));
}

void WorkerScheduler::Run() {
    constexpr auto noLimit = std::numeric_limits<std::uint64_t>::max();
    for (;;) {
        while (auto action = _queue.PopDue(_clock.Now(), noLimit)) {
            {
                std::lock_guard lock(_mutex);
                // Checked before each action, so stopping does not wait for the rest of the queue.
                if (_stopping) {
                    return;
                }
            }
            try {
                (*action)();
            } catch (...) {
                // Nobody waits on this thread to hear it; streams carry their errors themselves.
                ReportUnhandledError(std::current_exception());
            }
        }
        std::unique_lock lock(_mutex);
        if (_stopping) {
            return;
        }
        // Taken before NextDue is read: an Add whose entry NextDue missed has yet to raise the
        // generation, so the wait ends at once or is woken.
        const auto generation = _generation;
        const auto woken = [&] { return _stopping || _generation != generation; };
        if (auto due = _queue.NextDue()) {
            _wake.wait_until(lock, _clock.ToSteady(*due), woken);
        } else {
            _wake.wait(lock, woken);
        }
    }
}

}  // namespace Whitmoor::Platform::Rx
