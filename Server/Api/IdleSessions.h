#pragma once
// HTTP sessions waiting for their next request, oldest first: when every served socket is taken,
// the listener closes the one idle longest to make room rather than turn the newcomer away, so a
// flood of sockets that send nothing cannot hold the server. Thread-safe.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace Whitmoor::Server::Api {

class IdleSessions {
public:
    // evict runs at most once, on any thread, when this session is picked; returns its entry.
    std::uint64_t Add(std::function<void()> evict);
    // The session got a request (or ended): no longer to be evicted. Harmless after eviction.
    void Remove(std::uint64_t id);
    // Evicts the session idle longest; false when none is idle.
    bool EvictOldest();

private:
    std::mutex _mutex;
    std::uint64_t _next = 0;
    std::map<std::uint64_t, std::function<void()>> _waiting;
};

}  // namespace Whitmoor::Server::Api
