/*
 * Numbers waiting sessions with rising ids, so the first map entry is the one that has waited
 * longest.
 */
#include "Server/Api/IdleSessions.h"

namespace Whitmoor::Server::Api {

std::uint64_t IdleSessions::Add(std::function<void()> evict) {
    std::lock_guard lock(_mutex);
    const std::uint64_t id = ++_next;
    _waiting.emplace(id, std::move(evict));
    return id;
}

void IdleSessions::Remove(std::uint64_t id) {
    std::lock_guard lock(_mutex);
    _waiting.erase(id);
}

bool IdleSessions::EvictOldest() {
    std::function<void()> evict;
    {
        std::lock_guard lock(_mutex);
        if (_waiting.empty()) {
            return false;
        }
        evict = std::move(_waiting.begin()->second);
        _waiting.erase(_waiting.begin());
    }
    // Called after the lock is released, so the callback may use this object without a deadlock.
    evict();
    return true;
}

}  // namespace Whitmoor::Server::Api
