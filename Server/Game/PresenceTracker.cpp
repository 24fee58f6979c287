/*
 * Keeps a last-seen time for each seat and turns the silence since then into a status. Observe
 * moves that time forward when a heartbeat changes, Resume sets it back to match a known status,
 * and Evaluate only reads it. Resume belongs before a player's first Observe, because it makes
 * that first value a mere baseline instead of a sign of life.
 */
#include "Server/Game/PresenceTracker.h"

#include <algorithm>

namespace Whitmoor::Server::Game {

PresenceTracker::PresenceTracker(std::vector<Seat> seats, TimePoint startedAt) : _lastAny(startedAt) {
    // Evaluate relies on this order to pick the master client.
    std::sort(seats.begin(), seats.end(), [](const Seat& a, const Seat& b) { return a.Order < b.Order; });
    for (auto& seat : seats) {
        Entry entry;
        entry.PlayerId = std::move(seat.PlayerId);
        entry.Order = seat.Order;
        entry.LastSeen = startedAt;
        _entries.push_back(std::move(entry));
    }
}

PresenceTracker::Entry* PresenceTracker::Find(const std::string& playerId) {
    auto it = std::find_if(_entries.begin(), _entries.end(),
                           [&](const Entry& e) { return e.PlayerId == playerId; });
    return it == _entries.end() ? nullptr : &*it;
}

void PresenceTracker::Observe(const std::string& playerId, const nlohmann::ordered_json& heartbeat,
                              TimePoint now) {
    Entry* entry = Find(playerId);
    if (entry == nullptr) {
        return;
    }
    // Only a changed value counts; seeing the same one again leaves LastSeen alone, so the silence
    // keeps growing.
    if (entry->HasBaseline && heartbeat != entry->LastValue) {
        entry->LastSeen = now;
        _lastAny = std::max(_lastAny, now);
    } else if (!entry->HasBaseline && !entry->Resumed && !heartbeat.is_null()) {
        // A heartbeat that came before the tracker existed: seen no later than now.
        entry->LastSeen = now;
        _lastAny = std::max(_lastAny, now);
    }
    // A null is a baseline too, so the first real heartbeat after it differs and counts.
    entry->LastValue = heartbeat;
    entry->HasBaseline = true;
}

void PresenceTracker::Resume(const std::string& playerId, const PlayerPresence& known, TimePoint now,
                             const Thresholds& thresholds) {
    Entry* entry = Find(playerId);
    if (entry == nullptr) {
        return;
    }
    entry->Resumed = true;
    if (known.IsDisconnected) {
        // Just far enough back to meet the threshold at now; the next changed heartbeat reconnects
        // the player.
        entry->LastSeen = now - thresholds.DisconnectedAfter;
    } else if (known.IsUnstable) {
        entry->LastSeen = now - thresholds.UnstableAfter;
    }
}

std::vector<PlayerPresence> PresenceTracker::Evaluate(TimePoint now, const Thresholds& thresholds) const {
    std::vector<PlayerPresence> statuses;
    bool masterChosen = false;
    for (const auto& entry : _entries) {
        PlayerPresence status;
        status.PlayerId = entry.PlayerId;
        const auto silence = now - entry.LastSeen;
        status.IsDisconnected = silence >= thresholds.DisconnectedAfter;
        status.IsUnstable = !status.IsDisconnected && silence >= thresholds.UnstableAfter;
        // The first connected seat wins, even an unstable one. With everyone disconnected there is
        // no master.
        if (!status.IsDisconnected && !masterChosen) {
            status.IsMasterClient = true;
            masterChosen = true;
        }
        statuses.push_back(std::move(status));
    }
    return statuses;
}

}  // namespace Whitmoor::Server::Game
