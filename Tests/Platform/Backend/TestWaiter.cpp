/*
 * Blocks a test until a condition holds, using a counter that Notify raises so that no wake-up is
 * lost. The scheduler queues work first and notifies second, so the woken test finds it when it
 * pumps.
 */
#include "Tests/Platform/Backend/TestWaiter.h"

namespace Whitmoor::Tests {

void TestWaiter::Notify() {
    {
        std::lock_guard lock(_mutex);
        ++_generation;
    }
    _changed.notify_all();
}

bool TestWaiter::WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
                           const std::function<void()>& pump) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Read before the check: if seen is 4 and a Notify during the check makes it 5, the wait
        // below returns at once.
        std::uint64_t seen = 0;
        {
            std::lock_guard lock(_mutex);
            seen = _generation;
        }
        if (pump) {
            pump();
        }
        if (condition()) {
            return true;
        }
        std::unique_lock lock(_mutex);
        if (!_changed.wait_until(lock, deadline, [&] { return _generation != seen; })) {
            // The mutex is not recursive, and pumped work may schedule more and so call Notify.
            // The last pump and check catch work that arrived right at the deadline.
            lock.unlock();
            if (pump) {
                pump();
            }
            return condition();
        }
    }
}

Platform::Rx::Disposable SignalingScheduler::Schedule(std::function<void()> action) {
    auto handle = MainThreadScheduler::Schedule(std::move(action));
    _waiter.Notify();
    return handle;
}

Platform::Rx::Disposable SignalingScheduler::Schedule(Platform::Rx::Duration delay,
                                                      std::function<void()> action) {
    auto handle = MainThreadScheduler::Schedule(delay, std::move(action));
    _waiter.Notify();
    return handle;
}

bool SignalingScheduler::WaitUntil(const std::function<bool()>& condition,
                                   std::chrono::milliseconds timeout) {
    return _waiter.WaitUntil(condition, timeout, [this] { RunDue(); });
}

}  // namespace Whitmoor::Tests
