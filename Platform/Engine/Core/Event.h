#pragma once
// A synchronous UI event (a click, a value change): handlers run at once, in subscription order,
// on the thread that raises it (the main thread for every widget). A handler may unsubscribe or
// subscribe others while the event runs; those changes apply from the next raise.

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Platform/Rx/Disposable.h"
#include "Platform/Rx/Observable.h"
#include "Platform/Rx/Unit.h"

namespace Whitmoor::Platform::Engine {

template <class... Args>
class Event {
public:
    using Handler = std::function<void(const Args&...)>;

    Event() : _state(std::make_shared<State>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // Disposing the handle removes the handler; the handle does nothing once the event is gone.
    Rx::Disposable Subscribe(Handler handler) {
        auto entry = std::make_shared<Entry>(Entry{std::move(handler), false});
        _state->entries.push_back(entry);
        std::weak_ptr<State> weakState = _state;
        std::weak_ptr<Entry> weakEntry = entry;
        return Rx::Disposable([weakState, weakEntry] {
            auto state = weakState.lock();
            auto target = weakEntry.lock();
            if (!state || !target) {
                return;
            }
            target->removed = true;
            std::erase(state->entries, target);
        });
    }

    void Invoke(const Args&... args) const {
        const auto snapshot = _state->entries;
        for (const auto& entry : snapshot) {
            if (!entry->removed) {
                entry->handler(args...);
            }
        }
    }

    // Drops every handler (a recycled row, a refilled pop-up).
    void Clear() {
        for (const auto& entry : _state->entries) {
            entry->removed = true;
        }
        _state->entries.clear();
    }

    std::size_t HandlerCount() const { return _state->entries.size(); }

    // The event as a hot stream: one value per raise while subscribed. Events of one argument send
    // that argument; events without arguments send Unit. The stream never completes by itself.
    auto AsObservable() {
        using Value = ValueType;
        std::weak_ptr<State> weakState = _state;
        return Rx::Observable<Value>::Create([weakState](const Rx::Subscriber<Value>& subscriber) {
            auto state = weakState.lock();
            if (!state) {
                return Rx::Disposable::Empty();
            }
            auto entry = std::make_shared<Entry>(Entry{[subscriber](const Args&... args) {
                                                           if constexpr (sizeof...(Args) == 0) {
                                                               subscriber.OnNext(Rx::Unit{});
                                                           } else {
                                                               subscriber.OnNext(args...);
                                                           }
                                                       },
                                                       false});
            state->entries.push_back(entry);
            std::weak_ptr<Entry> weakEntry = entry;
            return Rx::Disposable([weakState, weakEntry] {
                auto alive = weakState.lock();
                auto target = weakEntry.lock();
                if (!alive || !target) {
                    return;
                }
                target->removed = true;
                std::erase(alive->entries, target);
            });
        });
    }

private:
    template <class... A>
    struct First {
        using Type = Rx::Unit;
    };
    template <class A>
    struct First<A> {
        using Type = A;
    };
    using ValueType = typename First<Args...>::Type;

    struct Entry {
        Handler handler;
        bool removed;
    };
    struct State {
        std::vector<std::shared_ptr<Entry>> entries;
    };
    std::shared_ptr<State> _state;
};

}  // namespace Whitmoor::Platform::Engine
