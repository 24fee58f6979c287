#pragma once
// A budget of bytes shared by work under way (request bodies being parsed and handled): a
// caller takes its share, waiting a bounded time for room, and gives it back when done. One
// share larger than the whole budget is let in alone. Thread-safe.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace Whitmoor::Server::Core {

class ByteBudget {
public:
    explicit ByteBudget(std::size_t bytes) : _budget(bytes) {}

    // Holds its share until destroyed; Held() is false when the wait ran out.
    class Share {
    public:
        Share(ByteBudget& budget, std::size_t bytes, std::chrono::milliseconds wait);
        ~Share();
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;
        bool Held() const { return _held; }

    private:
        ByteBudget& _budget;
        std::size_t _bytes;
        bool _held = false;
    };

    std::size_t InUse() const;

private:
    const std::size_t _budget;
    mutable std::mutex _mutex;
    std::condition_variable _freed;
    std::size_t _used = 0;
};

}  // namespace Whitmoor::Server::Core
