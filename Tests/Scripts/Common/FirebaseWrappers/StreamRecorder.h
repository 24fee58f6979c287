/*
 * Collects notifications that may arrive on other threads and lets the test thread read them.
 * SubscribeTo passes three callbacks to the source, and each goes through State::Record, which
 * changes the state under the mutex and then wakes the waiter. The readers lock the same mutex and
 * return copies.
 */
#pragma once
// Everything one subscription heard: values, the error, the completion, and the thread of each
// notification. Notifies the waiter on each, so tests wait for what they expect.

#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/Rx/Errors.h"
#include "Platform/Rx/Observable.h"
#include "Tests/Platform/Backend/TestWaiter.h"

namespace Whitmoor::Tests {

template <class T>
class StreamRecorder {
public:
    explicit StreamRecorder(TestWaiter& waiter) : _state(std::make_shared<State>(waiter)) {}

    Platform::Rx::Disposable SubscribeTo(const Platform::Rx::Observable<T>& source) {
        // The callbacks hold the shared state and not the recorder, so a late notification still
        // finds live memory after the recorder is gone.
        auto state = _state;
        return source.Subscribe(
            [state](const T& value) { state->Record([&] { state->Values.push_back(value); }); },
            [state](std::exception_ptr error) { state->Record([&] { state->Error = error; }); },
            [state] { state->Record([&] { state->Completed = true; }); });
    }

    std::vector<T> Values() const {
        std::lock_guard lock(_state->Mutex);
        return _state->Values;
    }
    std::size_t Count() const { return Values().size(); }
    std::exception_ptr Error() const {
        std::lock_guard lock(_state->Mutex);
        return _state->Error;
    }
    std::string ErrorText() const { return Platform::Rx::ErrorMessage(Error()); }
    bool Completed() const {
        std::lock_guard lock(_state->Mutex);
        return _state->Completed;
    }
    bool Ended() const { return Completed() || Error() != nullptr; }
    std::vector<std::thread::id> Threads() const {
        std::lock_guard lock(_state->Mutex);
        return _state->Threads;
    }

private:
    struct State {
        explicit State(TestWaiter& waiter) : Waiter(waiter) {}
        // The change must not call the recorder's readers, as the mutex is not recursive. The
        // thread id is added under the same lock, so Threads[i] belongs to notification i.
        template <class F>
        void Record(F change) {
            {
                std::lock_guard lock(Mutex);
                change();
                Threads.push_back(std::this_thread::get_id());
            }
            // Called after the lock is released, so a woken test can read the state at once.
            Waiter.Notify();
        }
        TestWaiter& Waiter;
        mutable std::mutex Mutex;
        std::vector<T> Values;
        std::exception_ptr Error;
        bool Completed = false;
        std::vector<std::thread::id> Threads;
    };
    std::shared_ptr<State> _state;
};

}  // namespace Whitmoor::Tests
