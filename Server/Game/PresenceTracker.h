#pragma once
// Follows one match's heartbeats and derives each player's status: unstable after a while
// without a heartbeat, disconnected after longer (counted from the match's start for a player who
// never sent one); the master client is the connected player with the lowest seat order.
// Time is whatever the caller passes, so a manual clock drives it. Owned by the loop thread.
#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Server/Game/IWallClock.h"

namespace Whitmoor::Server::Game {

struct PlayerPresence {
    std::string PlayerId;
    bool IsMasterClient = false;
    bool IsUnstable = false;
    bool IsDisconnected = false;
    friend bool operator==(const PlayerPresence&, const PlayerPresence&) = default;
};

class PresenceTracker {
public:
    struct Seat {
        std::string PlayerId;
        int Order = 0;
    };
    struct Thresholds {
        std::chrono::system_clock::duration UnstableAfter;
        std::chrono::system_clock::duration DisconnectedAfter;
    };

    // seats in any order; the tracker keeps them in seat order.
    PresenceTracker(std::vector<Seat> seats, TimePoint startedAt);

    // The player's heartbeat field as the connection document holds it now. A value that differs
    // from the last one seen counts as a heartbeat at now. The first value seen is only a baseline.
    void Observe(const std::string& playerId, const nlohmann::ordered_json& heartbeat, TimePoint now);
    // Starts a player from a status written earlier (by this or another instance), so a new
    // tracker neither forgives nor invents a lost connection.
    void Resume(const std::string& playerId, const PlayerPresence& known, TimePoint now,
                const Thresholds& thresholds);

    // Every seat's status at now, in seat order.
    std::vector<PlayerPresence> Evaluate(TimePoint now, const Thresholds& thresholds) const;
    // The latest heartbeat of anyone, or the start when nobody has sent one.
    TimePoint LastHeartbeat() const { return _lastAny; }

private:
    struct Entry {
        std::string PlayerId;
        int Order = 0;
        nlohmann::ordered_json LastValue;
        bool HasBaseline = false;
        bool Resumed = false;
        TimePoint LastSeen;
    };
    Entry* Find(const std::string& playerId);
    std::vector<Entry> _entries;
    TimePoint _lastAny;
};

}  // namespace Whitmoor::Server::Game
