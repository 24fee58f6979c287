/*
 * Keeps the last commit time and moves it strictly forward.
 */
#include "Server/Store/CommitClock.h"

#include <algorithm>
#include <utility>

namespace Whitmoor::Server::Store {

CommitClock::CommitClock(std::function<TimestampMicros()> now) : _now(std::move(now)) {}

TimestampMicros CommitClock::Next() {
    // With _last at 100, a clock reading of 90 gives 101 and a reading of 150 gives 150.
    _last = std::max(_now(), _last + 1);
    return _last;
}

void CommitClock::Observe(TimestampMicros micros) {
    _last = std::max(_last, micros);
}

}  // namespace Whitmoor::Server::Store
