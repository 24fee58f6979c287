#pragma once
// A clock for tests and the headless mode: time stands still until told to move. Moving it only
// changes the time; MainThreadScheduler::AdvanceBy moves it step by step and runs what falls due.
// Readable from any thread; moved by one thread.

#include <atomic>
#include <cstdint>

#include "Platform/Rx/IClock.h"

namespace Whitmoor::Platform::Rx {

class ManualClock : public IClock {
public:
    explicit ManualClock(Duration start = Duration::zero());

    Duration Now() const override;
    void Advance(double seconds) { Advance(Seconds(seconds)); }
    // Throws std::invalid_argument for a negative step: a monotonic clock never goes back.
    void Advance(Duration step);
    // Moves to `time`; a time earlier than now is ignored.
    void AdvanceTo(Duration time);

private:
    std::atomic<std::int64_t> _now;
};

}  // namespace Whitmoor::Platform::Rx
