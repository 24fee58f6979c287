#pragma once
// How many misses each player has left: a token bucket per player that refills evenly over a
// minute, so that guessing room numbers goes no faster than a person mistyping one. Kept in this
// instance's memory only (with several instances a player has the budget on each); players whose
// budget is full again are forgotten. Thread-safe.
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

#include "Server/Game/IWallClock.h"

namespace Whitmoor::Server::Game {

class MissBudget {
public:
    explicit MissBudget(std::size_t perMinute) : _perMinute(static_cast<double>(perMinute)) {}

    // Whether the player has a miss left now.
    bool HasLeft(const std::string& playerId, TimePoint now);
    // Spends one of the player's misses (none left stays none left).
    void Spend(const std::string& playerId, TimePoint now);

private:
    struct Bucket {
        double Left = 0;
        TimePoint At;
    };
    // The bucket refilled up to now; a clock set back refills nothing.
    double LeftAt(const Bucket& bucket, TimePoint now) const;

    const double _perMinute;
    std::mutex _mutex;
    std::unordered_map<std::string, Bucket> _buckets;
};

}  // namespace Whitmoor::Server::Game
