#pragma once
// The observer list shared by the subjects, and the order in which they deliver. Values reach the
// observers one publication at a time and in publishing order, whichever threads publish, but no
// lock is held while an observer runs: a publication made while another thread is delivering is
// queued, and that thread delivers it when it is done with the one before (so an observer may run
// on another publisher's thread). That is why two subjects published from two threads into each
// other cannot deadlock. A publication from inside an observer, on the delivering thread, is
// delivered at once, before the call returns, as a plain call would. Each publication goes to the
// observers subscribed when it was made.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "Platform/Rx/Disposable.h"
#include "Platform/Rx/Subscriber.h"

namespace Whitmoor::Platform::Rx {

template <class T>
class SubjectCore {
public:
    // Without a current value: a plain subject. With one: each new subscriber hears it first.
    SubjectCore() = default;
    explicit SubjectCore(T current) : _current(std::move(current)) {}

    bool IsStopped() const {
        std::lock_guard lock(_mutex);
        return _stopped;
    }
    bool HasObservers() const {
        std::lock_guard lock(_mutex);
        return !_observers->empty();
    }
    // The current value; only for a core made with one.
    T Current() const {
        std::lock_guard lock(_mutex);
        return *_current;
    }

    // Ignored once the subject has ended.
    void Next(const T& value) {
        std::unique_lock lock(_mutex);
        if (_stopped) {
            return;
        }
        if (_current) {
            *_current = value;
        }
        Dispatch(lock, Item{Kind::Next, value, nullptr, _observers});
    }

    void Fail(const std::exception_ptr& error) {
        std::unique_lock lock(_mutex);
        if (_stopped) {
            return;
        }
        _stopped = true;
        _error = error;
        Dispatch(lock, Item{Kind::Error, std::nullopt, error, TakeObservers()});
    }

    void Complete() {
        std::unique_lock lock(_mutex);
        if (_stopped) {
            return;
        }
        _stopped = true;
        Dispatch(lock, Item{Kind::Completed, std::nullopt, nullptr, TakeObservers()});
    }

    // Adds the subscriber (after the current value, if any); an ended subject ends it at once. The
    // handle takes it out again. `self` points at this core.
    Disposable Add(const Subscriber<T>& subscriber, const std::weak_ptr<SubjectCore>& self) {
        std::unique_lock lock(_mutex);
        const auto only = std::make_shared<const std::vector<Entry>>(1, Entry{0, subscriber});
        if (_stopped) {
            Dispatch(lock, Item{_error ? Kind::Error : Kind::Completed, std::nullopt, _error, only});
            return Disposable();
        }
        const auto id = _nextId++;
        auto observers = std::make_shared<std::vector<Entry>>(*_observers);
        observers->push_back(Entry{id, subscriber});
        _observers = std::move(observers);
        Disposable handle([self, id] {
            if (auto core = self.lock()) {
                core->Remove(id);
            }
        });
        // Added before the replay, so a value published from inside the replay reaches it too; and
        // queued like any publication, so it comes before every later value.
        if (_current) {
            Dispatch(lock, Item{Kind::Next, *_current, nullptr, only});
        }
        return handle;
    }

private:
    struct Entry {
        std::uint64_t id;
        Subscriber<T> subscriber;
    };
    using Observers = std::shared_ptr<const std::vector<Entry>>;
    enum class Kind { Next, Error, Completed };
    // One publication and the observers it goes to.
    struct Item {
        Kind kind;
        std::optional<T> value;
        std::exception_ptr error;
        Observers targets;
    };

    Observers TakeObservers() {
        return std::exchange(_observers, std::make_shared<const std::vector<Entry>>());
    }

    void Remove(std::uint64_t id) {
        std::lock_guard lock(_mutex);
        auto observers = std::make_shared<std::vector<Entry>>(*_observers);
        std::erase_if(*observers, [id](const Entry& entry) { return entry.id == id; });
        _observers = std::move(observers);
    }

    // Called with the lock held; returns with it released or held, as it pleases.
    void Dispatch(std::unique_lock<std::mutex>& lock, Item item) {
        if (_draining) {
            if (_drainer == std::this_thread::get_id()) {
                lock.unlock();
                Deliver(item);
            } else {
                _pending.push_back(std::move(item));
            }
            return;
        }
        _draining = true;
        _drainer = std::this_thread::get_id();
        _pending.push_back(std::move(item));
        // Hands the queue on even when an observer throws: the next publisher drains what is left.
        struct Done {
            SubjectCore& core;
            std::unique_lock<std::mutex>& lock;
            ~Done() {
                if (!lock.owns_lock()) {
                    lock.lock();
                }
                core._draining = false;
                core._drainer = std::thread::id();
            }
        } done{*this, lock};
        while (!_pending.empty()) {
            Item next = std::move(_pending.front());
            _pending.pop_front();
            lock.unlock();
            Deliver(next);
            lock.lock();
        }
    }

    static void Deliver(const Item& item) {
        for (const auto& entry : *item.targets) {
            switch (item.kind) {
                case Kind::Next:
                    entry.subscriber.OnNext(*item.value);
                    break;
                case Kind::Error:
                    entry.subscriber.OnError(item.error);
                    break;
                case Kind::Completed:
                    entry.subscriber.OnCompleted();
                    break;
            }
        }
    }

    mutable std::mutex _mutex;
    Observers _observers = std::make_shared<const std::vector<Entry>>();
    std::optional<T> _current;
    std::deque<Item> _pending;
    bool _draining = false;
    std::thread::id _drainer;
    std::uint64_t _nextId = 0;
    bool _stopped = false;
    std::exception_ptr _error;
};

}  // namespace Whitmoor::Platform::Rx
