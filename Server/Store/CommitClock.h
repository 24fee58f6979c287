#pragma once
// Hands out commit times that only ever grow within one store, even when the wall clock steps
// back, so a document's update times never go backwards. Owned by the store's writer thread.
#include <functional>

#include "Server/Store/Timestamp.h"

namespace Whitmoor::Server::Store {

class CommitClock {
public:
    explicit CommitClock(std::function<TimestampMicros()> now = SystemNowMicros);

    // Later than every time handed out or observed before.
    TimestampMicros Next();

    // Raises the floor, e.g. to the last commit time found in the database.
    void Observe(TimestampMicros micros);

    TimestampMicros Last() const { return _last; }

private:
    std::function<TimestampMicros()> _now;
    TimestampMicros _last = 0;
};

}  // namespace Whitmoor::Server::Store
