/*
 * Share's constructor waits for room and reserves bytes; its destructor returns them and wakes the
 * waiters.
 */
#include "Server/Core/ByteBudget.h"

#include <algorithm>

namespace Whitmoor::Server::Core {

ByteBudget::Share::Share(ByteBudget& budget, std::size_t bytes, std::chrono::milliseconds wait)
    : _budget(budget), _bytes(std::min(bytes, budget._budget)) {
    std::unique_lock lock(_budget._mutex);
    _held = _budget._freed.wait_for(lock, wait, [&] { return _budget._used + _bytes <= _budget._budget; });
    if (_held) {
        _budget._used += _bytes;
    }
}

ByteBudget::Share::~Share() {
    if (!_held) {
        return;
    }
    {
        std::lock_guard lock(_budget._mutex);
        _budget._used -= _bytes;
    }
    // Waiters need different amounts, so all of them recheck.
    _budget._freed.notify_all();
}

std::size_t ByteBudget::InUse() const {
    std::lock_guard lock(_mutex);
    return _used;
}

}  // namespace Whitmoor::Server::Core
