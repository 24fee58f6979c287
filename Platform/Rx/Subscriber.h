#pragma once
// The observer handed to a producer: it keeps the stream's grammar (nothing after the end) and ties
// the producer's resources to the subscription. Copies share one state. Values must not be sent
// from two threads at once; subjects and the multi-source operators serialise for their callers.

#include <exception>
#include <memory>
#include <utility>

#include "Platform/Rx/Disposable.h"
#include "Platform/Rx/Errors.h"
#include "Platform/Rx/Observer.h"
#include "Platform/Rx/Subscription.h"

namespace Whitmoor::Platform::Rx {

template <class T>
class Subscriber {
public:
    explicit Subscriber(Observer<T> observer)
        : _observer(std::make_shared<const Observer<T>>(std::move(observer))),
          _subscription(std::make_shared<Subscription>()) {}

    void OnNext(const T& value) const {
        if (!_subscription->IsStopped() && _observer->OnNext) {
            _observer->OnNext(value);
        }
    }

    void OnError(const std::exception_ptr& error) const {
        if (!_subscription->TryStop()) {
            return;
        }
        Release release{_subscription.get()};
        if (_observer->OnError) {
            _observer->OnError(error);
        } else {
            ReportUnhandledError(error);
        }
    }

    void OnCompleted() const {
        if (!_subscription->TryStop()) {
            return;
        }
        Release release{_subscription.get()};
        if (_observer->OnCompleted) {
            _observer->OnCompleted();
        }
    }

    bool IsStopped() const { return _subscription->IsStopped(); }

    // Released when the subscription ends or is disposed; released at once if it already has.
    void Add(const Disposable& resource) const { _subscription->Add(resource); }
    void Remove(const Disposable& resource) const { _subscription->Remove(resource); }

    // The handle a subscriber gets back from Subscribe.
    Disposable AsDisposable() const { return Subscription::HandleOf(_subscription); }

private:
    // Releases the resources after the end handler, even when it throws.
    struct Release {
        Subscription* subscription;
        ~Release() { subscription->ReleaseResources(); }
    };

    std::shared_ptr<const Observer<T>> _observer;
    std::shared_ptr<Subscription> _subscription;
};

}  // namespace Whitmoor::Platform::Rx
