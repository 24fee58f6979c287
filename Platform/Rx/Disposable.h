#pragma once
// A handle that cancels something once (a subscription, a scheduled action); copies share one state,
// so disposing any copy disposes them all. Safe to use from any thread.

#include <atomic>
#include <functional>
#include <memory>

namespace Whitmoor::Platform::Rx {

class Disposable {
public:
    // An empty handle: there is nothing to cancel, so it reports itself disposed.
    Disposable() = default;
    explicit Disposable(std::function<void()> onDispose);

    static Disposable Empty() { return Disposable(); }

    // Runs the cancel action the first time only; later calls do nothing.
    void Dispose() const;
    bool IsDisposed() const;

    // Copies of one handle compare equal; used to take a finished subscription out of a composite.
    friend bool operator==(const Disposable& a, const Disposable& b) { return a._state == b._state; }

private:
    struct State {
        std::atomic<bool> disposed{false};
        std::function<void()> action;
    };
    std::shared_ptr<State> _state;
};

}  // namespace Whitmoor::Platform::Rx
