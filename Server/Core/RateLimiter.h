#pragma once
// Token buckets by key (a client address): Take answers whether one more event is allowed now
// and, when not, how long until it is. Remembers a bounded number of keys: full buckets are
// forgotten first, since forgetting them changes nothing. Thread-safe.
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace Whitmoor::Server::Core {

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    RateLimiter(int burst, double perSecond, std::size_t maxKeys = 100000);

    // Zero when allowed (a token is taken); otherwise the wait until a token is due.
    Clock::duration Take(const std::string& key, Clock::time_point now = Clock::now());

private:
    struct Bucket {
        double Tokens = 0;
        Clock::time_point Updated;
    };
    void Refill(Bucket& bucket, Clock::time_point now) const;
    void Forget(Clock::time_point now);

    const double _burst;
    const double _perSecond;
    const std::size_t _maxKeys;
    std::mutex _mutex;
    std::unordered_map<std::string, Bucket> _buckets;
};

}  // namespace Whitmoor::Server::Core
