#pragma once
// A hot stream with a current value, handed to every new subscriber before later values.
// Publishable from any thread (subscribers are called one publication at a time, in publishing
// order, with no lock held, see SubjectCore; a subscription made meanwhile never misses or reorders
// a value). After its end it ignores values, keeps the last one readable, and ends new subscribers
// at once without a value. Copies share one subject.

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
    explicit BehaviorSubject(T initial) : _core(std::make_shared<SubjectCore<T>>(std::move(initial))) {}

    T Value() const { return _core->Current(); }
    void OnNext(const T& value) const { _core->Next(value); }
    void OnError(const std::exception_ptr& error) const { _core->Fail(error); }
    void OnCompleted() const { _core->Complete(); }
    bool IsStopped() const { return _core->IsStopped(); }
    bool HasObservers() const { return _core->HasObservers(); }

    Observable<T> AsObservable() const {
        return Observable<T>(
            [core = _core](const Subscriber<T>& subscriber) { return core->Add(subscriber, core); });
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
    std::shared_ptr<SubjectCore<T>> _core;
};

}  // namespace Whitmoor::Platform::Rx
