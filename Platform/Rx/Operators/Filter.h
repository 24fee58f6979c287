/*
 * The operators wrap their source in a new Observable whose subscription attaches an Observer that
 * decides, value by value, what reaches `down`. Source errors pass through unchanged, and so does
 * completion, except in First, which turns an empty stream into an error. Take, Skip and
 * DistinctUntilChanged keep what they remember in a shared_ptr made per subscription, so a second
 * subscription starts afresh. Take, TakeWhile and First can complete `down` before the source
 * ends.
 */
#pragma once
// Operators that let some values through: Where, Take, TakeWhile, First, Skip, DistinctUntilChanged.

#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include "Platform/Rx/Errors.h"
#include "Platform/Rx/Observable.h"

namespace Whitmoor::Platform::Rx {

template <class T>
template <class P>
Observable<T> Observable<T>::Where(P predicate) const {
    return Observable([source = *this, predicate = std::move(predicate)](const Subscriber<T>& down) {
        return source.Subscribe(Observer<T>{[down, predicate](const T& value) {
                                                bool passes = false;
                                                try {
                                                    passes = predicate(value);
                                                } catch (...) {
                                                    down.OnError(std::current_exception());
                                                    return;
                                                }
                                                // The send is outside the try, so an exception in
                                                // the predicate ends the stream as an error, while
                                                // one thrown downstream is not mistaken for it.
                                                if (passes) {
                                                    down.OnNext(value);
                                                }
                                            },
                                            Detail::ForwardError(down), Detail::ForwardCompleted(down)});
    });
}

template <class T>
Observable<T> Observable<T>::Take(std::size_t count) const {
    return Observable([source = *this, count](const Subscriber<T>& down) {
        // Checked up front because the handler below completes only after sending a value. For a
        // count of 0 the source is not subscribed at all.
        if (count == 0) {
            down.OnCompleted();
            return Disposable();
        }
        // Upstream calls never overlap, so the counter needs no lock.
        auto remaining = std::make_shared<std::size_t>(count);
        return source.Subscribe(Observer<T>{[down, remaining](const T& value) {
                                                // A source may go on sending after the count is used
                                                // up; without this test the unsigned counter would
                                                // wrap around.
                                                if (*remaining == 0) {
                                                    return;
                                                }
                                                // Lowered before the send, so a value that arrives
                                                // from within OnNext on the same thread finds the
                                                // count up to date. With a count of 2 the first
                                                // value leaves 1; the second leaves 0 and completes
                                                // `down` right after it is sent.
                                                --*remaining;
                                                down.OnNext(value);
                                                if (*remaining == 0) {
                                                    down.OnCompleted();
                                                }
                                            },
                                            Detail::ForwardError(down), Detail::ForwardCompleted(down)});
    });
}

// The first value that fails the predicate is not sent; it completes the stream, even if later
// values would pass. With a predicate of "less than 3", the values 1, 2, 5, 1 give 1, 2.
template <class T>
template <class P>
Observable<T> Observable<T>::TakeWhile(P predicate) const {
    return Observable([source = *this, predicate = std::move(predicate)](const Subscriber<T>& down) {
        return source.Subscribe(Observer<T>{[down, predicate](const T& value) {
                                                bool passes = false;
                                                try {
                                                    passes = predicate(value);
                                                } catch (...) {
                                                    down.OnError(std::current_exception());
                                                    return;
                                                }
                                                if (passes) {
                                                    down.OnNext(value);
                                                } else {
                                                    down.OnCompleted();
                                                }
                                            },
                                            Detail::ForwardError(down), Detail::ForwardCompleted(down)});
    });
}

// A source that fails before its first value passes on its own error, not the one for an empty
// stream.
template <class T>
Observable<T> Observable<T>::First() const {
    return Observable([source = *this](const Subscriber<T>& down) {
        return source.Subscribe(Observer<T>{[down](const T& value) {
                                                down.OnNext(value);
                                                down.OnCompleted();
                                            },
                                            Detail::ForwardError(down),
                                            [down] {
                                                // Reached only when no value came: the first one completes
                                                // `down`.
                                                down.OnError(MakeError("Sequence contains no elements"));
                                            }});
    });
}

// Skip(2) on 5, 6, 7 lowers the counter to 1 and then to 0, and sends 7. A stream no longer than
// the count completes without a value and without an error.
template <class T>
Observable<T> Observable<T>::Skip(std::size_t count) const {
    return Observable([source = *this, count](const Subscriber<T>& down) {
        auto remaining = std::make_shared<std::size_t>(count);
        return source.Subscribe(Observer<T>{[down, remaining](const T& value) {
                                                if (*remaining > 0) {
                                                    --*remaining;
                                                    return;
                                                }
                                                down.OnNext(value);
                                            },
                                            Detail::ForwardError(down), Detail::ForwardCompleted(down)});
    });
}

// Compares with the last value let through, not with everything seen: 1, 1, 2, 1 gives 1, 2, 1. T
// needs an operator==.
template <class T>
Observable<T> Observable<T>::DistinctUntilChanged() const {
    return Observable([source = *this](const Subscriber<T>& down) {
        auto last = std::make_shared<std::optional<T>>();
        return source.Subscribe(Observer<T>{[down, last](const T& value) {
                                                // The optional is empty until the first value, so
                                                // that value passes whatever it is, even a default
                                                // one.
                                                if (*last && **last == value) {
                                                    return;
                                                }
                                                *last = value;
                                                down.OnNext(value);
                                            },
                                            Detail::ForwardError(down), Detail::ForwardCompleted(down)});
    });
}

}  // namespace Whitmoor::Platform::Rx
