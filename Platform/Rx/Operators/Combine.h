/*
 * Subscribing runs the operator's lambda, which builds a State held by shared_ptr, so two
 * subscriptions share no counters or queues. The source callbacks hold copies of that pointer and
 * of `down`, which keeps both alive as long as a callback exists. Merge and SelectMany count the
 * streams still running and complete `down` when the count reaches zero, while Zip pairs values by
 * position through two queues. An error from a source goes straight to `down` without waiting for
 * the other streams.
 */
#pragma once
// Operators over several streams: Merge, SelectMany and Zip. Sources may send from different
// threads; one lock per subscription keeps the calls downstream one at a time (a recursive lock,
// since a value sent downstream may make a source send again on the same thread).

#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "Platform/Rx/Observable.h"

namespace Whitmoor::Platform::Rx {

// Values go out in the order their senders get the lock, so there is no fixed order between
// sources. An empty vector completes at once: the count starts at 1 and the closing finishOne
// brings it to 0.
template <class T>
Observable<T> Observable<T>::Merge(std::vector<Observable<T>> sources) {
    return Observable([sources = std::move(sources)](const Subscriber<T>& down) {
        struct State {
            std::recursive_mutex mutex;
            // One extra until every source is subscribed, so sources that complete at once
            // cannot end the merge before the later ones have started.
            std::size_t active = 1;
        };
        auto state = std::make_shared<State>();
        // Raised before the first Subscribe, since a source may complete inside that call. With
        // two sources the count is 3; if both end at once it drops to 1, and the last finishOne
        // below takes it to 0 and completes `down`.
        state->active += sources.size();
        // The decrement and the test stay under one lock, so that a single caller sees zero.
        auto finishOne = [state, down] {
            std::lock_guard lock(state->mutex);
            if (--state->active == 0) {
                down.OnCompleted();
            }
        };
        for (const auto& source : sources) {
            // An earlier source may have ended `down` during its own Subscribe, for example with
            // an error, and then there is no point in starting the rest.
            if (down.IsStopped()) {
                break;
            }
            down.Add(source.Subscribe(Observer<T>{[state, down](const T& value) {
                                                      std::lock_guard lock(state->mutex);
                                                      down.OnNext(value);
                                                  },
                                                  [state, down](std::exception_ptr error) {
                                                      std::lock_guard lock(state->mutex);
                                                      down.OnError(error);
                                                  },
                                                  finishOne}));
        }
        finishOne();
        return Disposable();
    });
}

template <class T>
Observable<T> Observable<T>::Merge(const Observable<T>& other) const {
    return Merge(std::vector<Observable<T>>{*this, other});
}

// The selector turns an outer value into an inner stream, and inner streams run side by side, so
// their values may interleave. The result completes once the outer stream and the inner ones it
// started have completed, in whichever order that happens.
template <class T>
template <class F>
Observable<typename ResultOf<F, T>::ValueType> Observable<T>::SelectMany(F selector) const {
    using U = typename ResultOf<F, T>::ValueType;
    return Observable<U>([source = *this, selector = std::move(selector)](const Subscriber<U>& down) {
        struct State {
            std::recursive_mutex mutex;
            std::size_t active = 1;  // the outer stream
        };
        auto state = std::make_shared<State>();
        auto finishOne = [state, down] {
            std::lock_guard lock(state->mutex);
            if (--state->active == 0) {
                down.OnCompleted();
            }
        };
        auto onNext = [state, down, selector, finishOne](const T& value) {
            Observable<U> inner;
            try {
                // The selector runs without the lock, so a slow one does not hold back inner
                // streams already running. If it throws, nothing has been counted yet, and the
                // exception becomes the error of the result.
                inner = selector(value);
            } catch (...) {
                std::lock_guard lock(state->mutex);
                down.OnError(std::current_exception());
                return;
            }
            {
                std::lock_guard lock(state->mutex);
                // Must come before the inner stream is subscribed. An inner stream that ends
                // inside SubscribeWith then moves the count from 1 to 2 and back to 1; without
                // this step it would go from 1 to 0 and complete `down` while the outer stream is
                // still sending.
                ++state->active;
            }
            // The handle is known before the inner stream can end, so an inner stream that has
            // ended takes its handle out of `down` and long outer streams do not pile them up.
            auto handle = std::make_shared<Disposable>();
            Subscriber<U> innerSubscriber(Observer<U>{[state, down](const U& innerValue) {
                                                          std::lock_guard lock(state->mutex);
                                                          down.OnNext(innerValue);
                                                      },
                                                      [state, down](std::exception_ptr error) {
                                                          std::lock_guard lock(state->mutex);
                                                          down.OnError(error);
                                                      },
                                                      [down, handle, finishOne] {
                                                          down.Remove(*handle);
                                                          finishOne();
                                                      }});
            *handle = innerSubscriber.AsDisposable();
            // Added before subscribing, so that disposing `down` can reach the inner stream even
            // while SubscribeWith is still running.
            down.Add(*handle);
            inner.SubscribeWith(innerSubscriber);
        };
        return source.Subscribe(Observer<T>{onNext,
                                            [state, down](std::exception_ptr error) {
                                                std::lock_guard lock(state->mutex);
                                                down.OnError(error);
                                            },
                                            finishOne});
    });
}

template <class T>
template <class U>
Observable<std::pair<T, U>> Observable<T>::Zip(const Observable<U>& other) const {
    return Zip(other, [](const T& left, const U& right) { return std::pair<T, U>(left, right); });
}

// At most one of the two queues holds values at a time: a value is queued when the other side has
// nothing waiting, and otherwise takes the other side's oldest. The queues have no size limit, so
// a side that runs far ahead keeps its surplus in memory.
template <class T>
template <class U, class F>
Observable<ResultOf<F, T, U>> Observable<T>::Zip(const Observable<U>& other, F selector) const {
    using R = ResultOf<F, T, U>;
    return Observable<R>(
        [left = *this, right = other, selector = std::move(selector)](const Subscriber<R>& down) {
            // Values wait in their side's queue until the other side's value of the same position
            // arrives. The zip ends when a side has ended and has nothing left to pair.
            struct State {
                std::recursive_mutex mutex;
                std::deque<T> lefts;
                std::deque<U> rights;
                bool leftDone = false;
                bool rightDone = false;
            };
            auto state = std::make_shared<State>();
            // Called with the lock held. The optional lets the result be built inside the try
            // without a default constructor for R, and OnNext stays outside the try, so an
            // exception from downstream is not taken for one from the selector.
            auto emit = [down, selector](const T& l, const U& r) {
                std::optional<R> result;
                try {
                    result.emplace(selector(l, r));
                } catch (...) {
                    down.OnError(std::current_exception());
                    return;
                }
                down.OnNext(*result);
            };
            auto onError = [state, down](std::exception_ptr error) {
                std::lock_guard lock(state->mutex);
                down.OnError(error);
            };
            // Left is subscribed first; values it sends during this call wait in `lefts` until the
            // right side is subscribed below.
            down.Add(left.Subscribe(Observer<T>{[state, down, emit](const T& value) {
                                                    std::lock_guard lock(state->mutex);
                                                    if (state->rights.empty()) {
                                                        state->lefts.push_back(value);
                                                        return;
                                                    }
                                                    // Taken out of the queue before emit, because the
                                                    // send may lead a source to send again on this
                                                    // thread and change the queues while the pair is
                                                    // still in use.
                                                    U r = std::move(state->rights.front());
                                                    state->rights.pop_front();
                                                    emit(value, r);
                                                    if (state->rightDone && state->rights.empty()) {
                                                        down.OnCompleted();
                                                    }
                                                },
                                                onError,
                                                [state, down] {
                                                    std::lock_guard lock(state->mutex);
                                                    state->leftDone = true;
                                                    // Values still waiting can yet be paired, so
                                                    // completion is then left to the right side's
                                                    // handler. If left sent 1 and 2 and ended, right's
                                                    // next value leaves 2 waiting, and the one after
                                                    // empties the queue and completes `down`.
                                                    if (state->lefts.empty()) {
                                                        down.OnCompleted();
                                                    }
                                                }}));
            // Mirror of the left handler; the arguments to emit stay in left, right order
            // whichever side arrived last.
            down.Add(right.Subscribe(Observer<U>{[state, down, emit](const U& value) {
                                                     std::lock_guard lock(state->mutex);
                                                     if (state->lefts.empty()) {
                                                         state->rights.push_back(value);
                                                         return;
                                                     }
                                                     T l = std::move(state->lefts.front());
                                                     state->lefts.pop_front();
                                                     emit(l, value);
                                                     if (state->leftDone && state->lefts.empty()) {
                                                         down.OnCompleted();
                                                     }
                                                 },
                                                 onError,
                                                 [state, down] {
                                                     std::lock_guard lock(state->mutex);
                                                     state->rightDone = true;
                                                     if (state->rights.empty()) {
                                                         down.OnCompleted();
                                                     }
                                                 }}));
            return Disposable();
        });
}

}  // namespace Whitmoor::Platform::Rx
