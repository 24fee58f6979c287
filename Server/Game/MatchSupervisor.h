#pragma once
// The loops that follow every live match ("_gameLiveMatches"): presence (keeps "clientStatus"
// current from the heartbeats in "connectionStatus", writing only on change), the final vote
// (the result once every connected player has voted, or once the time limit and its grace have
// passed), and abandonment (no heartbeat from anyone for long, or a rank match nobody started).
// What it remembers between passes is only a cache: a new leader rebuilds it from the stored
// documents. Owned by the loop thread; a pass spreads the matches over a few threads, each match
// always on the same one.
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/Match/Entities/MatchEntity.h"
#include "Server/Game/GameContext.h"
#include "Server/Game/PresenceTracker.h"
#include "Server/Game/ResultWriter.h"

namespace Whitmoor::Server::Game {

class MatchSupervisor {
public:
    MatchSupervisor(const GameContext& context, const ResultWriter& results);

    // One pass over every live match, kept to an even pace over spread (real time) when it is not
    // zero.
    void Run(std::chrono::milliseconds spread = std::chrono::milliseconds(0));
    // One match at once (a change to it arrived); nothing when it is not live.
    void RunOne(const std::string& matchId);
    // Forgets everything (leadership was lost; another instance may have written since).
    void Reset();

private:
    struct Watch {
        PresenceTracker Tracker;
        std::vector<PlayerPresence> Written;
        Json WrittenPlayers;  // the players map of the client-status document last written
        std::int64_t ClientVersion = 0;
        std::optional<TimePoint> FinalVoteSince;
    };
    using Watches = std::map<std::string, Watch>;
    Watches& ShardOf(const std::string& matchId);
    void Supervise(const Store::StoredDocument& live, Watches& watches);
    Watch& WatchFor(const std::string& matchId, const Scripts::Match::Entities::MatchEntity& match,
                    const Store::StoredDocument& connection, TimePoint now, Watches& watches);
    void WritePresence(const std::string& matchId, Watch& watch, const std::vector<PlayerPresence>& statuses,
                       const Store::StoredDocument& connection, TimePoint now, Watches& watches);
    void EndAsInvalid(const std::string& matchId, std::int64_t version, TimePoint now, Watches& watches);
    PresenceTracker::Thresholds Thresholds() const;

    const GameContext& _context;
    const ResultWriter& _results;
    // Each match's watch lives in the shard its id hashes to; a pass gives each shard one thread.
    std::vector<Watches> _shards;
};

}  // namespace Whitmoor::Server::Game
