#pragma once
// The time-ordered queue of actions behind the schedulers: earliest due time first, actions due at
// the same time in the order they were scheduled. Any thread may add; one thread takes and runs.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <queue>
#include <vector>

#include "Platform/Rx/Disposable.h"
#include "Platform/Rx/IClock.h"

namespace Whitmoor::Platform::Rx {

class TimerQueue {
public:
    using Action = std::function<void()>;

    // `period` zero: run once at `due`. Otherwise run at `due` and every `period` after it.
    Disposable Add(Duration due, Duration period, Action action);

    // The sequence number the next added action will take; an action added from now on compares
    // at or above it, so a caller can run only what was queued before it started.
    std::uint64_t NextSequence() const;

    // Takes the first live action due at or before `now` whose sequence number is below
    // `sequenceLimit`; a periodic one is queued again for its next tick first. Null when none.
    std::shared_ptr<const Action> PopDue(Duration now, std::uint64_t sequenceLimit);

    std::optional<Duration> NextDue() const;
    // Actions waiting, counting cancelled ones not yet dropped.
    std::size_t Size() const;
    void Clear();

private:
    struct Task {
        Action action;
        Duration period;
        std::shared_ptr<std::atomic<bool>> cancelled;
    };
    struct Entry {
        Duration due;
        std::uint64_t sequence;
        std::shared_ptr<const Task> task;
    };
    struct Later {
        bool operator()(const Entry& a, const Entry& b) const {
            return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
        }
    };
    void DropCancelledLocked() const;

    mutable std::mutex _mutex;
    // Mutable: dropping cancelled entries from the top changes nothing a caller can observe.
    mutable std::priority_queue<Entry, std::vector<Entry>, Later> _entries;
    std::uint64_t _nextSequence = 0;
};

}  // namespace Whitmoor::Platform::Rx
