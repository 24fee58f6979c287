/*
 * Stores for each player only the misses left at the last spend and its time; the refill is worked
 * out on reading, so no timer runs.
 */
#include "Server/Game/MissBudget.h"

#include <algorithm>
#include <chrono>

namespace Whitmoor::Server::Game {

namespace {
// Past this many remembered players, the full ones are dropped: a full bucket is the same as none.
constexpr std::size_t PruneAbove = 4096;
}  // namespace

// The caller holds _mutex. At 30 a minute, 2 left and 10 seconds gone give 2 + 10 * 30 / 60 = 7,
// capped at 30.
double MissBudget::LeftAt(const Bucket& bucket, TimePoint now) const {
    const double seconds = std::chrono::duration<double>(now - bucket.At).count();
    return std::min(_perMinute, bucket.Left + std::max(0.0, seconds) * _perMinute / 60.0);
}

bool MissBudget::HasLeft(const std::string& playerId, TimePoint now) {
    std::lock_guard lock(_mutex);
    const auto it = _buckets.find(playerId);
    // A fraction is not enough: 0.9 left is a refusal.
    return it == _buckets.end() || LeftAt(it->second, now) >= 1.0;
}

void MissBudget::Spend(const std::string& playerId, TimePoint now) {
    std::lock_guard lock(_mutex);
    if (_buckets.size() > PruneAbove) {
        std::erase_if(_buckets, [&](const auto& entry) { return LeftAt(entry.second, now) >= _perMinute; });
    }
    const auto it = _buckets.find(playerId);
    const double left = it == _buckets.end() ? _perMinute : LeftAt(it->second, now);
    _buckets[playerId] = Bucket{std::max(0.0, left - 1.0), now};
}

}  // namespace Whitmoor::Server::Game
