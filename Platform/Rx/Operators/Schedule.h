#pragma once
// Operators that involve a scheduler: Delay, ThrottleFirst, ObserveOn and SubscribeOn. The
// scheduler must outlive the subscriptions that use it.

#include <exception>
#include <memory>
#include <mutex>
#include <utility>

#include "Platform/Rx/IScheduler.h"
#include "Platform/Rx/Observable.h"

namespace Whitmoor::Platform::Rx {

template <class T>
Observable<T> Observable<T>::Delay(Duration delay, IScheduler& scheduler) const {
    return Observable([source = *this, delay, scheduler = &scheduler](const Subscriber<T>& down) {
        // Waiting actions are not kept on `down`: once it has ended they find it stopped and do
        // nothing, and a long stream does not collect one handle per value.
        return source.Subscribe(Observer<T>{
            [down, delay, scheduler](const T& value) {
                scheduler->Schedule(delay, [down, value] { down.OnNext(value); });
            },
            [down, scheduler](std::exception_ptr error) {
                scheduler->Schedule([down, error] { down.OnError(error); });
            },
            [down, delay, scheduler] { scheduler->Schedule(delay, [down] { down.OnCompleted(); }); }});
    });
}

template <class T>
Observable<T> Observable<T>::ThrottleFirst(Duration window, IScheduler& scheduler) const {
    return Observable([source = *this, window, scheduler = &scheduler](const Subscriber<T>& down) {
        struct Gate {
            std::mutex mutex;
            bool sentAny = false;
            Duration lastSent{};
        };
        auto gate = std::make_shared<Gate>();
        return source.Subscribe(Observer<T>{[down, gate, window, scheduler](const T& value) {
                                                const Duration now = scheduler->Now();
                                                {
                                                    std::lock_guard lock(gate->mutex);
                                                    if (gate->sentAny && now - gate->lastSent < window) {
                                                        return;
                                                    }
                                                    gate->sentAny = true;
                                                    gate->lastSent = now;
                                                }
                                                down.OnNext(value);
                                            },
                                            Detail::ForwardError(down), Detail::ForwardCompleted(down)});
    });
}

template <class T>
Observable<T> Observable<T>::ObserveOn(IScheduler& scheduler) const {
    return Observable([source = *this, scheduler = &scheduler](const Subscriber<T>& down) {
        // One scheduled action per notification; the scheduler keeps them in the order sent.
        // A notification that arrives after `down` was disposed finds it stopped.
        return source.Subscribe(Observer<T>{
            [down, scheduler](const T& value) { scheduler->Schedule([down, value] { down.OnNext(value); }); },
            [down, scheduler](std::exception_ptr error) {
                scheduler->Schedule([down, error] { down.OnError(error); });
            },
            [down, scheduler] { scheduler->Schedule([down] { down.OnCompleted(); }); }});
    });
}

template <class T>
Observable<T> Observable<T>::SubscribeOn(IScheduler& scheduler) const {
    return Observable([source = *this, scheduler = &scheduler](const Subscriber<T>& down) {
        return scheduler->Schedule([source, down] { source.SubscribeWith(down); });
    });
}

}  // namespace Whitmoor::Platform::Rx
