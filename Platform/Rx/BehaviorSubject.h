#pragma once
// A hot stream with a current value, handed at once to every new subscriber before later values.
// Publishable from any thread (subscribers are called on the publishing thread, one publication at
// a time; a subscription made meanwhile waits, so it never misses or reorders a value). After
// its end it ignores values, keeps the last one readable, and ends new subscribers at once without
// a value. Copies share one subject.

#include <exception>
#include <memory>
#include <utility>

#include "Platform/Rx/Disposable.h"
#include "Platform/Rx/Observable.h"
#include "Platform/Rx/Observer.h"
#include "Platform/Rx/SubjectCore.h"

namespace Whitmoor::Platform::Rx {

template <class T>
class BehaviorSubject {
public:
    explicit BehaviorSubject(T initial) : _state(std::make_shared<State>(std::move(initial))) {}

    T Value() const {
        auto lock = _state->core.Lock();
        return _state->value;
    }

    void OnNext(const T& value) const {
        auto lock = _state->core.Lock();
        if (!_state->core.IsStopped()) {
            _state->value = value;
            _state->core.Emit(value);
        }
    }

    void OnError(const std::exception_ptr& error) const {
        auto lock = _state->core.Lock();
        if (!_state->core.IsStopped()) {
            _state->core.Fail(error);
        }
    }

    void OnCompleted() const {
        auto lock = _state->core.Lock();
        if (!_state->core.IsStopped()) {
            _state->core.Complete();
        }
    }

    bool IsStopped() const {
        auto lock = _state->core.Lock();
        return _state->core.IsStopped();
    }

    bool HasObservers() const {
        auto lock = _state->core.Lock();
        return _state->core.HasObservers();
    }

    Observable<T> AsObservable() const {
        return Observable<T>([state = _state](const Subscriber<T>& subscriber) {
            auto lock = state->core.Lock();
            if (state->core.IsStopped()) {
                state->core.SendEnd(subscriber);
                return Disposable();
            }
            // Added before the replay, so a value published from inside the replay reaches it too.
            const T current = state->value;
            auto handle = state->core.Add(subscriber, std::shared_ptr<SubjectCore<T>>(state, &state->core));
            subscriber.OnNext(current);
            return handle;
        });
    }
    operator Observable<T>() const { return AsObservable(); }

    Observer<T> AsObserver() const {
        return Observer<T>{[self = *this](const T& value) { self.OnNext(value); },
                           [self = *this](std::exception_ptr error) { self.OnError(error); },
                           [self = *this] { self.OnCompleted(); }};
    }

    template <class... A>
    Disposable Subscribe(A&&... handlers) const {
        return AsObservable().Subscribe(std::forward<A>(handlers)...);
    }

private:
    struct State {
        explicit State(T initial) : value(std::move(initial)) {}
        SubjectCore<T> core;
        T value;
    };
    std::shared_ptr<State> _state;
};

}  // namespace Whitmoor::Platform::Rx
