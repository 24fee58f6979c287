/*
 * Both operators keep `down` open when the source fails and attach a further stream to it. Retry
 * subscribes to the same source again through a RetryState, where Failed decides whether to go on
 * and Attempt does the subscribing; Catch asks a handler for another stream. Values sent before
 * the failure are not taken back, so a retried source may repeat them.
 */
#pragma once
// Operators that go on after an error: Retry and Catch.

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "Platform/Rx/Observable.h"
#include "Platform/Rx/SerialDisposable.h"

namespace Whitmoor::Platform::Rx {

namespace Detail {

// One retried subscription. An attempt that fails while the previous attempt is still being
// subscribed (a source failing at once) is queued and run by the loop below, not by recursion,
// so a long run of synchronous failures cannot overflow the stack.
template <class T>
class RetryState : public std::enable_shared_from_this<RetryState<T>> {
public:
    RetryState(Observable<T> source, Subscriber<T> down, int attempts)
        : _source(std::move(source)), _down(std::move(down)), _remaining(attempts) {
        _down.Add(_inner);
    }

    void Attempt() {
        {
            std::lock_guard lock(_mutex);
            if (_running) {
                _again = true;
                return;
            }
            _running = true;
        }
        // The callbacks hold this pointer, which keeps the state alive between attempts. The
        // object must therefore be owned by a shared_ptr before Attempt is called.
        auto self = this->shared_from_this();
        for (;;) {
            if (!_down.IsStopped()) {
                // No lock is held here, since a source failing inside Subscribe calls Failed,
                // which takes the same non-recursive mutex. The queued attempt starts after Set,
                // so an older subscription cannot replace a newer one in `_inner`.
                _inner.Set(
                    _source.Subscribe(Observer<T>{[self](const T& value) { self->_down.OnNext(value); },
                                                  [self](std::exception_ptr error) { self->Failed(error); },
                                                  [self] { self->_down.OnCompleted(); }}));
            }
            std::lock_guard lock(_mutex);
            // Testing `_again` and clearing `_running` under one lock means a failure on another
            // thread is either picked up here or starts its own loop.
            if (!_again) {
                _running = false;
                return;
            }
            _again = false;
        }
    }

private:
    void Failed(const std::exception_ptr& error) {
        bool retry = false;
        {
            // With 3 attempts the first two failures lower the count to 2 and 1 and retry; the
            // third lowers it to 0 and its error goes downstream.
            std::lock_guard lock(_mutex);
            // Zero attempts stands for "without end".
            retry = _remaining == 0 || --_remaining > 0;
        }
        if (retry) {
            Attempt();
        } else {
            _down.OnError(error);
        }
    }

    Observable<T> _source;
    Subscriber<T> _down;
    SerialDisposable _inner;
    std::mutex _mutex;
    int _remaining;
    bool _running = false;
    bool _again = false;
};

template <class T>
Observable<T> MakeRetry(const Observable<T>& source, int attempts) {
    return Observable<T>([source, attempts](const Subscriber<T>& down) {
        std::make_shared<RetryState<T>>(source, down, attempts)->Attempt();
        return Disposable();
    });
}

}  // namespace Detail

template <class T>
Observable<T> Observable<T>::Retry(int attempts) const {
    // Zero has to be refused because RetryState reads it as retrying without end.
    if (attempts < 1) {
        throw std::invalid_argument("Retry needs at least one attempt");
    }
    return Detail::MakeRetry(*this, attempts);
}

template <class T>
Observable<T> Observable<T>::Retry() const {
    return Detail::MakeRetry(*this, 0);
}

template <class T>
Observable<T> Observable<T>::Catch(std::function<Observable(std::exception_ptr)> handler) const {
    return Observable([source = *this, handler = std::move(handler)](const Subscriber<T>& down) {
        return source.Subscribe(Observer<T>{[down](const T& value) { down.OnNext(value); },
                                            [down, handler](std::exception_ptr error) {
                                                Observable next;
                                                try {
                                                    next = handler(error);
                                                } catch (...) {
                                                    down.OnError(std::current_exception());
                                                    return;
                                                }
                                                // `down` is attached directly, so an error from the
                                                // replacement stream goes downstream and does not
                                                // call the handler again.
                                                next.SubscribeWith(down);
                                            },
                                            Detail::ForwardCompleted(down)});
    });
}

}  // namespace Whitmoor::Platform::Rx
