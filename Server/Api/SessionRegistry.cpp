/*
 * Keeps a stop function for each live session and runs them all when the server stops.
 */
#include "Server/Api/SessionRegistry.h"

#include <vector>

namespace Whitmoor::Server::Api {

std::uint64_t SessionRegistry::Add(std::function<void()> stop) {
    std::unique_lock lock(_mutex);
    if (_stopping) {
        // Let go first: a stop that calls Remove would otherwise wait on this thread's own lock.
        lock.unlock();
        stop();
        return 0;
    }
    std::uint64_t id = ++_next;
    _stops.emplace(id, std::move(stop));
    return id;
}

void SessionRegistry::Remove(std::uint64_t id) {
    std::lock_guard lock(_mutex);
    _stops.erase(id);
}

void SessionRegistry::StopAll() {
    std::vector<std::function<void()>> stops;
    {
        std::lock_guard lock(_mutex);
        // Set under the lock that guards the copy, so a concurrent Add is either copied or stopped
        // at once.
        _stopping = true;
        for (auto& [id, stop] : _stops) {
            stops.push_back(stop);
        }
    }
    for (auto& stop : stops) {
        stop();
    }
}

}  // namespace Whitmoor::Server::Api
