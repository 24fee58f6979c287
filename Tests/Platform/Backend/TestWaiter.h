#pragma once
// Waiting in tests without sleeping: whoever changes something a test waits for calls Notify; the
// test waits on the condition with a timeout, pumping its own main-thread queue between checks.
// SignalingScheduler is a main-thread scheduler (on any clock) that notifies when work arrives,
// so work handed to it from other threads wakes the waiting test.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "Platform/Rx/MainThreadScheduler.h"

namespace Whitmoor::Tests {

class TestWaiter {
public:
    void Notify();
    // True as soon as `condition` holds; false once `timeout` has passed without it. `pump` runs
    // before every check (a main-thread queue's RunDue).
    bool WaitUntil(const std::function<bool()>& condition,
                   std::chrono::milliseconds timeout = std::chrono::seconds(15),
                   const std::function<void()>& pump = {});

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    std::uint64_t _generation = 0;
};

class SignalingScheduler : public Platform::Rx::MainThreadScheduler {
public:
    SignalingScheduler(Platform::Rx::IClock& clock, TestWaiter& waiter)
        : MainThreadScheduler(clock), _waiter(waiter) {}

    Platform::Rx::Disposable Schedule(std::function<void()> action) override;
    Platform::Rx::Disposable Schedule(Platform::Rx::Duration delay, std::function<void()> action) override;

    // Waits on the waiter, running this queue's due work between checks.
    bool WaitUntil(const std::function<bool()>& condition,
                   std::chrono::milliseconds timeout = std::chrono::seconds(15));

private:
    TestWaiter& _waiter;
};

}  // namespace Whitmoor::Tests
