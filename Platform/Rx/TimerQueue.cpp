#include "Platform/Rx/TimerQueue.h"

#include <atomic>
#include <stdexcept>
#include <utility>

namespace Whitmoor::Platform::Rx {

Disposable TimerQueue::Add(Duration due, Duration period, Action action) {
    if (period < Duration::zero()) {
        throw std::invalid_argument("A period cannot be negative");
    }
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    auto task = std::make_shared<const Task>(Task{std::move(action), period, cancelled});
    {
        std::lock_guard lock(_mutex);
        _entries.push(Entry{due, _nextSequence++, std::move(task)});
    }
    // The handle holds only the flag, never the action, so a cancelled action's captures cannot
    // keep their owner alive through it.
    return Disposable([cancelled] { cancelled->store(true); });
}

std::uint64_t TimerQueue::NextSequence() const {
    std::lock_guard lock(_mutex);
    return _nextSequence;
}

void TimerQueue::DropCancelledLocked() const {
    while (!_entries.empty() && _entries.top().task->cancelled->load()) {
        _entries.pop();
    }
}

std::shared_ptr<const TimerQueue::Action> TimerQueue::PopDue(Duration now, std::uint64_t sequenceLimit) {
    std::lock_guard lock(_mutex);
    DropCancelledLocked();
    if (_entries.empty()) {
        return nullptr;
    }
    const Entry& top = _entries.top();
    if (top.due > now || top.sequence >= sequenceLimit) {
        return nullptr;
    }
    Entry entry = top;
    _entries.pop();
    if (entry.task->period > Duration::zero()) {
        // Stay on the grid of the first due time; ticks a late caller missed are skipped.
        Duration next = entry.due + entry.task->period;
        if (next <= now) {
            next += entry.task->period * ((now - next) / entry.task->period + 1);
        }
        _entries.push(Entry{next, _nextSequence++, entry.task});
    }
    // Aliasing: the action lives as long as its task.
    return std::shared_ptr<const Action>(entry.task, &entry.task->action);
}

std::optional<Duration> TimerQueue::NextDue() const {
    std::lock_guard lock(_mutex);
    DropCancelledLocked();
    if (_entries.empty()) {
        return std::nullopt;
    }
    return _entries.top().due;
}

std::size_t TimerQueue::Size() const {
    std::lock_guard lock(_mutex);
    return _entries.size();
}

void TimerQueue::Clear() {
    std::priority_queue<Entry, std::vector<Entry>, Later> entries;
    {
        std::lock_guard lock(_mutex);
        entries.swap(_entries);
    }
}

}  // namespace Whitmoor::Platform::Rx
