/*
 * Keeps one token bucket per key, all under a single mutex. Take finds or creates the bucket,
 * refills it for the time passed, and then spends a token or works out the wait. Buckets are
 * refilled only when looked at, so no timer is needed.
 */
#include "Server/Core/RateLimiter.h"

#include <algorithm>
#include <cmath>

namespace Whitmoor::Server::Core {

// A rate of zero or less becomes a tiny positive one, which keeps the division in Take finite.
RateLimiter::RateLimiter(int burst, double perSecond, std::size_t maxKeys)
    : _burst(std::max(1, burst)),
      _perSecond(std::max(perSecond, 1e-9)),
      _maxKeys(std::max<std::size_t>(1, maxKeys)) {}

void RateLimiter::Refill(Bucket& bucket, Clock::time_point now) const {
    const double elapsed = std::chrono::duration<double>(now - bucket.Updated).count();
    if (elapsed > 0) {
        bucket.Tokens = std::min(_burst, bucket.Tokens + elapsed * _perSecond);
        bucket.Updated = now;
    }
}

void RateLimiter::Forget(Clock::time_point now) {
    for (auto it = _buckets.begin(); it != _buckets.end();) {
        Refill(it->second, now);
        it = it->second.Tokens >= _burst ? _buckets.erase(it) : std::next(it);
    }
    // Every one of them busy: a flood from many addresses. Starting over lets each in again,
    // which is what an unknown address gets anyway.
    if (_buckets.size() >= _maxKeys) {
        _buckets.clear();
    }
}

RateLimiter::Clock::duration RateLimiter::Take(const std::string& key, Clock::time_point now) {
    std::lock_guard lock(_mutex);
    auto it = _buckets.find(key);
    if (it == _buckets.end()) {
        if (_buckets.size() >= _maxKeys) {
            Forget(now);
        }
        it = _buckets.emplace(key, Bucket{_burst, now}).first;
    }
    auto& bucket = it->second;
    Refill(bucket, now);
    if (bucket.Tokens >= 1) {
        bucket.Tokens -= 1;
        return Clock::duration::zero();
    }
    // With 0.25 tokens left at 0.5 a second, the wait is 0.75 / 0.5 = 1.5 seconds. A refused call
    // takes nothing from the bucket.
    const double wait = (1 - bucket.Tokens) / _perSecond;
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(wait));
}

}  // namespace Whitmoor::Server::Core
