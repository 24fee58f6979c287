/*
 * Both operators build a new Observable around a copy of the source, so the caller's function
 * first runs when a value arrives after someone subscribes. Each subscription wraps the downstream
 * subscriber in its own observer: values go through the function, and an exception it throws
 * becomes a downstream OnError.
 */
#pragma once
// Operators that change values one by one: Select and Do.

#include <exception>
#include <functional>
#include <optional>
#include <utility>

#include "Platform/Rx/Observable.h"

namespace Whitmoor::Platform::Rx {

template <class T>
template <class F>
Observable<ResultOf<F, T>> Observable<T>::Select(F selector) const {
    using R = ResultOf<F, T>;
    return Observable<R>([source = *this, selector = std::move(selector)](const Subscriber<R>& down) {
        return source.Subscribe(Observer<T>{[down, selector](const T& value) {
                                                // The optional carries the result out of the try
                                                // block without needing a default constructor for R.
                                                // It also keeps down.OnNext outside the try, so an
                                                // exception from a downstream observer is not taken
                                                // for a selector failure.
                                                std::optional<R> result;
                                                try {
                                                    result.emplace(selector(value));
                                                } catch (...) {
                                                    // This stops down, which ignores any later value.
                                                    down.OnError(std::current_exception());
                                                    return;
                                                }
                                                down.OnNext(*result);
                                            },
                                            Detail::ForwardError(down), Detail::ForwardCompleted(down)});
    });
}

template <class T>
Observable<T> Observable<T>::Do(std::function<void(const T&)> onNext) const {
    return Observable([source = *this, onNext = std::move(onNext)](const Subscriber<T>& down) {
        return source.Subscribe(Observer<T>{[down, onNext](const T& value) {
                                                try {
                                                    onNext(value);
                                                } catch (...) {
                                                    down.OnError(std::current_exception());
                                                    return;
                                                }
                                                // Reached only when onNext returned normally, so the
                                                // side effect comes before downstream sees the
                                                // value.
                                                down.OnNext(value);
                                            },
                                            Detail::ForwardError(down), Detail::ForwardCompleted(down)});
    });
}

}  // namespace Whitmoor::Platform::Rx
