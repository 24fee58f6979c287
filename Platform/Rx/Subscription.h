#pragma once
// The lifetime of one subscription: stopped once it has ended or been disposed, and the resources
// (upstream subscriptions, scheduled actions) released with it. It never holds the observer, so
// a downstream handle keeping it alive cannot keep a chain of callbacks alive in a cycle.

#include <atomic>
#include <memory>

#include "Platform/Rx/CompositeDisposable.h"
#include "Platform/Rx/Disposable.h"

namespace Whitmoor::Platform::Rx {

class Subscription {
public:
    // True for the caller that stopped it first; false when it had already stopped.
    bool TryStop() { return !_stopped.exchange(true); }
    bool IsStopped() const { return _stopped.load(); }

    void Add(const Disposable& resource) { _resources.Add(resource); }
    void Remove(const Disposable& resource) { _resources.Remove(resource); }
    void ReleaseResources() { _resources.Dispose(); }

    // Stops and releases; what the handle returned by Subscribe does.
    void Dispose() {
        TryStop();
        ReleaseResources();
    }

    static Disposable HandleOf(const std::shared_ptr<Subscription>& subscription) {
        return Disposable([subscription] { subscription->Dispose(); });
    }

private:
    std::atomic<bool> _stopped{false};
    CompositeDisposable _resources;
};

}  // namespace Whitmoor::Platform::Rx
