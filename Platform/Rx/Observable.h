#pragma once
// A stream of values over time that ends with one error or one completion, or never ends. Cold
// unless made from a subject: every subscription runs the producer anew, so a re-subscribing
// operator (Retry) sends a request again. Operators return new observables; callbacks run on the
// thread that produces the value unless ObserveOn moves them. A subscription lives until it ends
// or its handle is disposed: owners dispose what they subscribe.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "Platform/Rx/Disposable.h"
#include "Platform/Rx/IClock.h"
#include "Platform/Rx/IScheduler.h"
#include "Platform/Rx/Observer.h"
#include "Platform/Rx/Subscriber.h"
#include "Platform/Rx/Unit.h"

namespace Whitmoor::Platform::Rx {

// The value type a selector returns for the given arguments.
template <class F, class... A>
using ResultOf = std::decay_t<std::invoke_result_t<const F&, const A&...>>;

template <class T>
class Observable {
public:
    using ValueType = T;
    using Producer = std::function<Disposable(const Subscriber<T>&)>;

    // An observable that never sends anything.
    Observable() = default;
    // The producer sends to the subscriber and returns what to release when the subscription ends.
    explicit Observable(Producer producer)
        : _producer(std::make_shared<const Producer>(std::move(producer))) {}

    static Observable Create(Producer producer) { return Observable(std::move(producer)); }
    static Observable Return(T value);
    static Observable Empty();
    static Observable Never() { return Observable(); }
    static Observable Throw(std::exception_ptr error);
    // Calls the factory on each subscription (a request built at subscription time).
    static Observable Defer(std::function<Observable()> factory);
    // All values of all sources as they come; completes when all have completed; the first error ends it.
    static Observable Merge(std::vector<Observable> sources);

    Disposable Subscribe(Observer<T> observer) const;
    Disposable Subscribe(std::function<void(const T&)> onNext) const;
    Disposable Subscribe(std::function<void(const T&)> onNext,
                         std::function<void(std::exception_ptr)> onError) const;
    Disposable Subscribe(std::function<void(const T&)> onNext, std::function<void()> onCompleted) const;
    Disposable Subscribe(std::function<void(const T&)> onNext,
                         std::function<void(std::exception_ptr)> onError,
                         std::function<void()> onCompleted) const;
    // Runs the producer for an existing subscriber and ties its resources to that subscriber; how
    // an operator hands its own subscriber upstream unchanged.
    void SubscribeWith(const Subscriber<T>& subscriber) const;

    // Operators. A selector or predicate that throws ends the stream with that error.
    template <class F>
    Observable<ResultOf<F, T>> Select(F selector) const;
    template <class P>
    Observable Where(P predicate) const;
    Observable Do(std::function<void(const T&)> onNext) const;
    Observable Take(std::size_t count) const;
    // Values while the predicate holds; the first that fails completes the stream unsent.
    template <class P>
    Observable TakeWhile(P predicate) const;
    // The first value, then completion; an error when the source completes empty.
    Observable First() const;
    Observable Skip(std::size_t count) const;
    // Drops a value equal to the one sent just before it.
    Observable DistinctUntilChanged() const;
    // On error, subscribes again; `attempts` is the total number of subscriptions, so the error of
    // the last attempt reaches the subscriber. Retry() tries without end.
    Observable Retry(int attempts) const;
    Observable Retry() const;
    // On error, goes on with the stream the handler returns for it.
    Observable Catch(std::function<Observable(std::exception_ptr)> handler) const;
    Observable Merge(const Observable& other) const;
    // Each value starts the stream the selector makes for it; their values merge.
    template <class F>
    Observable<typename ResultOf<F, T>::ValueType> SelectMany(F selector) const;
    // Pairs the n-th value of this stream with the n-th of the other.
    template <class U>
    Observable<std::pair<T, U>> Zip(const Observable<U>& other) const;
    template <class U, class F>
    Observable<ResultOf<F, T, U>> Zip(const Observable<U>& other, F selector) const;
    // Sends each value and the completion `delay` later on the scheduler; an error goes on at once
    // (still through the scheduler) and drops the values still waiting. The scheduler is the
    // scene's: no timer falls back to the real-clock main thread, so a manual clock drives them all.
    Observable Delay(Duration delay, IScheduler& scheduler) const;
    // Sends a value, then drops values until `window` has passed on the scheduler's clock since
    // the last one sent (a value exactly `window` later passes).
    Observable ThrottleFirst(Duration window, IScheduler& scheduler) const;
    // Delivers everything on the scheduler (for the main thread: at its next RunDue), in order.
    Observable ObserveOn(IScheduler& scheduler) const;
    // Subscribes to the source from the scheduler.
    Observable SubscribeOn(IScheduler& scheduler) const;
    Observable AsObservable() const { return *this; }
    Observable<Unit> AsUnitObservable() const;

private:
    std::shared_ptr<const Producer> _producer;
};

namespace Detail {

template <class T>
std::function<void(std::exception_ptr)> ForwardError(const Subscriber<T>& down) {
    return [down](std::exception_ptr error) { down.OnError(error); };
}

template <class T>
std::function<void()> ForwardCompleted(const Subscriber<T>& down) {
    return [down] { down.OnCompleted(); };
}

}  // namespace Detail

template <class T>
Observable<T> Observable<T>::Return(T value) {
    return Observable([value = std::move(value)](const Subscriber<T>& down) {
        down.OnNext(value);
        down.OnCompleted();
        return Disposable();
    });
}

template <class T>
Observable<T> Observable<T>::Empty() {
    return Observable([](const Subscriber<T>& down) {
        down.OnCompleted();
        return Disposable();
    });
}

template <class T>
Observable<T> Observable<T>::Throw(std::exception_ptr error) {
    return Observable([error](const Subscriber<T>& down) {
        down.OnError(error);
        return Disposable();
    });
}

template <class T>
Observable<T> Observable<T>::Defer(std::function<Observable()> factory) {
    return Observable([factory = std::move(factory)](const Subscriber<T>& down) {
        Observable source;
        try {
            source = factory();
        } catch (...) {
            down.OnError(std::current_exception());
            return Disposable();
        }
        source.SubscribeWith(down);
        return Disposable();
    });
}

template <class T>
Disposable Observable<T>::Subscribe(Observer<T> observer) const {
    Subscriber<T> subscriber(std::move(observer));
    SubscribeWith(subscriber);
    return subscriber.AsDisposable();
}

template <class T>
Disposable Observable<T>::Subscribe(std::function<void(const T&)> onNext) const {
    return Subscribe(Observer<T>{std::move(onNext), nullptr, nullptr});
}

template <class T>
Disposable Observable<T>::Subscribe(std::function<void(const T&)> onNext,
                                    std::function<void(std::exception_ptr)> onError) const {
    return Subscribe(Observer<T>{std::move(onNext), std::move(onError), nullptr});
}

template <class T>
Disposable Observable<T>::Subscribe(std::function<void(const T&)> onNext,
                                    std::function<void()> onCompleted) const {
    return Subscribe(Observer<T>{std::move(onNext), nullptr, std::move(onCompleted)});
}

template <class T>
Disposable Observable<T>::Subscribe(std::function<void(const T&)> onNext,
                                    std::function<void(std::exception_ptr)> onError,
                                    std::function<void()> onCompleted) const {
    return Subscribe(Observer<T>{std::move(onNext), std::move(onError), std::move(onCompleted)});
}

template <class T>
void Observable<T>::SubscribeWith(const Subscriber<T>& subscriber) const {
    if (!_producer || subscriber.IsStopped()) {
        return;
    }
    subscriber.Add((*_producer)(subscriber));
}

template <class T>
Observable<Unit> Observable<T>::AsUnitObservable() const {
    return Select([](const T&) { return Unit{}; });
}

}  // namespace Whitmoor::Platform::Rx

// The operators' definitions.
#include "Platform/Rx/Operators/Combine.h"
#include "Platform/Rx/Operators/Filter.h"
#include "Platform/Rx/Operators/Recover.h"
#include "Platform/Rx/Operators/Schedule.h"
#include "Platform/Rx/Operators/Timer.h"
#include "Platform/Rx/Operators/Transform.h"
