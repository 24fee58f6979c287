#pragma once
// Every live session of the network front, so a stop can reach them all: a session adds the
// function that stops it and removes it when it ends. Thread-safe.
#include <cstdint>
#include <functional>
#include <mutex>
#include <unordered_map>

namespace Whitmoor::Server::Api {

class SessionRegistry {
public:
    // 0 when the registry is stopping already: stop has then been called at once.
    std::uint64_t Add(std::function<void()> stop);
    void Remove(std::uint64_t id);
    // Calls every session's stop, outside the lock; later Adds stop at once.
    void StopAll();

private:
    std::mutex _mutex;
    bool _stopping = false;
    std::uint64_t _next = 0;
    std::unordered_map<std::uint64_t, std::function<void()>> _stops;
};

}  // namespace Whitmoor::Server::Api
