#pragma once
// Streams of ticks from a scheduler: Timer (once, or repeating) and Interval. The tick value counts
// from 0. The scheduler (the scene's; there is no default, so nothing times itself on the real
// clock by accident) must outlive the subscriptions.

#include <cstdint>
#include <memory>

#include "Platform/Rx/IClock.h"
#include "Platform/Rx/IScheduler.h"
#include "Platform/Rx/Observable.h"

namespace Whitmoor::Platform::Rx {

// One tick `dueTime` from subscription, then completion.
inline Observable<std::int64_t> Timer(Duration dueTime, IScheduler& scheduler) {
    return Observable<std::int64_t>([dueTime, scheduler = &scheduler](const Subscriber<std::int64_t>& down) {
        return scheduler->Schedule(dueTime, [down] {
            down.OnNext(0);
            down.OnCompleted();
        });
    });
}

// A tick `dueTime` from subscription, then one every `period`, without end.
inline Observable<std::int64_t> Timer(Duration dueTime, Duration period, IScheduler& scheduler) {
    return Observable<std::int64_t>(
        [dueTime, period, scheduler = &scheduler](const Subscriber<std::int64_t>& down) {
            auto count = std::make_shared<std::int64_t>(0);
            return scheduler->SchedulePeriodic(dueTime, period, [down, count] { down.OnNext((*count)++); });
        });
}

// A tick every `period`, the first one `period` from subscription.
inline Observable<std::int64_t> Interval(Duration period, IScheduler& scheduler) {
    return Timer(period, period, scheduler);
}

}  // namespace Whitmoor::Platform::Rx
