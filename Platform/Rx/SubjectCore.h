#pragma once
// The observer list shared by the subjects: callers hold its lock (recursive, so a subscriber may
// publish to or subscribe to the same subject from its callback) while they publish, so values
// reach each observer one at a time and in publishing order, whichever threads publish. The list is
// copied on change, so observers added or removed during a publication do not disturb it.

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "Platform/Rx/Disposable.h"
#include "Platform/Rx/Subscriber.h"

namespace Whitmoor::Platform::Rx {

template <class T>
class SubjectCore {
public:
    std::unique_lock<std::recursive_mutex> Lock() const { return std::unique_lock(_mutex); }

    // Everything below expects the lock to be held.
    bool IsStopped() const { return _stopped; }
    bool HasObservers() const { return !_observers->empty(); }

    void Emit(const T& value) const {
        auto observers = _observers;
        for (const auto& entry : *observers) {
            entry.subscriber.OnNext(value);
        }
    }

    void Fail(const std::exception_ptr& error) {
        _stopped = true;
        _error = error;
        auto observers = std::exchange(_observers, std::make_shared<const std::vector<Entry>>());
        for (const auto& entry : *observers) {
            entry.subscriber.OnError(error);
        }
    }

    void Complete() {
        _stopped = true;
        auto observers = std::exchange(_observers, std::make_shared<const std::vector<Entry>>());
        for (const auto& entry : *observers) {
            entry.subscriber.OnCompleted();
        }
    }

    // Sends the subject's end to a subscriber that arrives after it.
    void SendEnd(const Subscriber<T>& subscriber) const {
        if (_error) {
            subscriber.OnError(_error);
        } else {
            subscriber.OnCompleted();
        }
    }

    // Adds the subscriber; the handle takes it out again. `self` points at this core.
    Disposable Add(const Subscriber<T>& subscriber, const std::weak_ptr<SubjectCore>& self) {
        const auto id = _nextId++;
        auto observers = std::make_shared<std::vector<Entry>>(*_observers);
        observers->push_back(Entry{id, subscriber});
        _observers = std::move(observers);
        return Disposable([self, id] {
            if (auto core = self.lock()) {
                auto lock = core->Lock();
                core->Remove(id);
            }
        });
    }

private:
    struct Entry {
        std::uint64_t id;
        Subscriber<T> subscriber;
    };

    void Remove(std::uint64_t id) {
        auto observers = std::make_shared<std::vector<Entry>>(*_observers);
        std::erase_if(*observers, [id](const Entry& entry) { return entry.id == id; });
        _observers = std::move(observers);
    }

    mutable std::recursive_mutex _mutex;
    std::shared_ptr<const std::vector<Entry>> _observers = std::make_shared<const std::vector<Entry>>();
    std::uint64_t _nextId = 0;
    bool _stopped = false;
    std::exception_ptr _error;
};

}  // namespace Whitmoor::Platform::Rx
