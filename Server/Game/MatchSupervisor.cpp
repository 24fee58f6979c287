/*
 * Watches the running matches pass by pass and ends those that were abandoned or whose final vote
 * is over. A pass lists the live matches, spreads them over shards by a hash of the id, and feeds
 * each one's heartbeats from the connection document into a tracker, whose changed statuses go out
 * to the client document. What a match needs between passes sits in a watch in its shard. A watch
 * dropped after trouble is rebuilt from the stored documents.
 */
#include "Server/Game/MatchSupervisor.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <set>

#include "Scripts/Common/Constants.h"
#include "Scripts/Common/Extensions/EnumExtensions.h"
#include "Scripts/Match/Entities/MatchEntityJson.h"
#include "Server/Core/ResourcePath.h"
#include "Server/Game/GamePaths.h"
#include "Server/Game/GameTime.h"
#include "Server/Game/ParallelPass.h"

namespace Whitmoor::Server::Game {

using Scripts::Common::Constants;
using Scripts::Common::Extensions::GetDescription;
using Scripts::Match::Entities::MatchEntity;
using Store::StoreError;
using Store::StoreErrorCode;
using Store::WriteOp;

namespace {

bool AllJoined(const MatchEntity& match) {
    // The count is needed too: in a room for six, three players who have all joined would pass the
    // second test alone.
    return static_cast<int>(match.Players.size()) == match.NumPlayers &&
           std::all_of(match.Players.begin(), match.Players.end(),
                       [](const auto& e) { return e.second.IsJoined; });
}

// Gives a JSON null when any link on the way to the player's updatedAt is missing. The result
// refers into connection or to the static null, so it must not be used after the document is gone.
const Json& HeartbeatOf(const Store::StoredDocument& connection, const std::string& playerId) {
    static const Json none;
    if (!connection.Exists) {
        return none;
    }
    const auto players = connection.Data.find("players");
    if (players == connection.Data.end() || !players->is_object()) {
        return none;
    }
    const auto entry = players->find(playerId);
    if (entry == players->end() || !entry->is_object()) {
        return none;
    }
    const auto updatedAt = entry->find("updatedAt");
    return updatedAt == entry->end() ? none : *updatedAt;
}

PlayerPresence StatusFrom(const std::string& playerId, const Json& entry) {
    PlayerPresence status;
    status.PlayerId = playerId;
    if (entry.is_object()) {
        status.IsMasterClient = entry.value("isMasterClient", false);
        status.IsUnstable = entry.value("isUnstable", false);
        status.IsDisconnected = entry.value("isDisconnected", false);
    }
    return status;
}

}  // namespace

PresenceTracker::Thresholds MatchSupervisor::Thresholds() const {
    return {_context.Settings().UnstableAfter, _context.Settings().DisconnectedAfter};
}

// Fixes the number of shards. At least one is forced because ShardOf takes the hash modulo that
// number, and zero would be a division by zero.
MatchSupervisor::MatchSupervisor(const GameContext& context, const ResultWriter& results)
    : _context(context),
      _results(results),
      _shards(std::max<std::size_t>(1, context.Settings().LoopThreads)) {}

void MatchSupervisor::Reset() {
    for (auto& shard : _shards) {
        shard.clear();
    }
}

MatchSupervisor::Watches& MatchSupervisor::ShardOf(const std::string& matchId) {
    return _shards[std::hash<std::string>{}(matchId) % _shards.size()];
}

void MatchSupervisor::Run(std::chrono::milliseconds spread) {
    const auto documents =
        _context.Store().RunQuery(Store::Query{GamePaths::LiveMatches, {}, {}, std::nullopt});
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::vector<const Store::StoredDocument*>> byShard(_shards.size());
    for (const auto& document : documents) {
        const auto matchId = Core::ResourcePath::Document(document.Path).Id();
        byShard[&ShardOf(matchId) - _shards.data()].push_back(&document);
    }
    // Each call touches only the watches and the bucket of its own shard, which is why no lock is
    // taken.
    ParallelPass::Run(_shards.size(), _shards.size(), [&](std::size_t shard) {
        auto& watches = _shards[shard];
        std::set<std::string> live;
        const auto& mine = byShard[shard];
        for (std::size_t i = 0; i < mine.size(); ++i) {
            const auto* document = mine[i];
            ParallelPass::Pace(start, spread, i, mine.size());
            const auto matchId = Core::ResourcePath::Document(document->Path).Id();
            live.insert(matchId);
            // Caught per match so that one failure does not stop the rest of the shard. The watch
            // is dropped because it may be half updated; the next pass builds a new one from the
            // store.
            try {
                Supervise(*document, watches);
            } catch (const std::exception& e) {
                spdlog::warn("Supervising {} failed: {}", document->Path, e.what());
                watches.erase(matchId);
            }
        }
        // Drops the watches of matches that have left the live list, for instance because they
        // ended elsewhere; otherwise they would pile up.
        std::erase_if(watches, [&](const auto& entry) { return live.count(entry.first) == 0; });
    });
}

// Supervises one match outside the regular pass. It uses the match's shard without a lock, so it
// must not overlap with Run.
void MatchSupervisor::RunOne(const std::string& matchId) {
    const auto live = _context.Store().Get(GamePaths::Live(matchId));
    if (!live.Exists) {
        return;
    }
    auto& watches = ShardOf(matchId);
    try {
        Supervise(live, watches);
    } catch (const std::exception& e) {
        spdlog::warn("Supervising {} failed: {}", live.Path, e.what());
        watches.erase(matchId);
    }
}

MatchSupervisor::Watch& MatchSupervisor::WatchFor(const std::string& matchId, const MatchEntity& match,
                                                  const Store::StoredDocument& connection, TimePoint now,
                                                  Watches& watches) {
    auto it = watches.find(matchId);
    if (it != watches.end()) {
        return it->second;
    }
    std::vector<PresenceTracker::Seat> seats;
    for (const auto& [id, seat] : match.Players) {
        seats.push_back(PresenceTracker::Seat{id, seat.Order});
    }
    // Counted from now: the first pass that sees the match started, or the first after a new leader
    // took over (which resumes what the statuses already say).
    Watch watch{PresenceTracker(seats, now), {}, Json::object(), 0, std::nullopt};
    for (const auto& [id, seat] : match.Players) {
        watch.Tracker.Observe(id, HeartbeatOf(connection, id), now);
    }
    const auto client = _context.Store().Get(GamePaths::Client(matchId));
    // Guards the next presence write: if another writer changes the document in between, the
    // commit is refused.
    watch.ClientVersion = client.Version;
    if (client.Exists && client.Data.contains("players") && client.Data["players"].is_object()) {
        watch.WrittenPlayers = client.Data["players"];
    }
    for (const auto& seat : seats) {
        const Json entry =
            watch.WrittenPlayers.contains(seat.PlayerId) ? watch.WrittenPlayers[seat.PlayerId] : Json();
        auto status = StatusFrom(seat.PlayerId, entry);
        watch.Tracker.Resume(seat.PlayerId, status, now, Thresholds());
        // Kept in the order of the seat list, as WritePresence compares old and new statuses by
        // index.
        watch.Written.push_back(std::move(status));
    }
    return watches.emplace(matchId, std::move(watch)).first->second;
}

void MatchSupervisor::Supervise(const Store::StoredDocument& live, Watches& watches) {
    auto& store = _context.Store();
    const auto& settings = _context.Settings();
    const std::string matchId = Core::ResourcePath::Document(live.Path).Id();
    const TimePoint now = _context.Now();
    const auto stored = store.Get(GamePaths::Match(matchId));
    if (!stored.Exists) {
        store.Write(WriteOp{WriteOp::Kind::Delete, live.Path, nullptr, std::nullopt});
        watches.erase(matchId);
        return;
    }
    const auto match = Scripts::Match::Entities::MatchFromDocument(stored.Data);
    if (match.IsEnded || match.IsInvalid || !match.EndedAt.is_null()) {
        store.Write(WriteOp{WriteOp::Kind::Delete, live.Path, nullptr, std::nullopt});
        watches.erase(matchId);
        return;
    }
    if (!AllJoined(match)) {
        // Rooms wait for their players under the room's own idle rule.
        const auto createdAt = GameTime::Parse(live.Data.value("createdAt", Json())).value_or(now);
        // A missing or unreadable createdAt was replaced by now, which gives an age of zero, so
        // such a match is not ended here. With a limit of 300 s, a match created exactly 300 s ago
        // is.
        if (match.Type == GetDescription(Constants::MatchType::Rank) &&
            now - createdAt >= settings.AbandonedAfter) {
            EndAsInvalid(matchId, stored.Version, now, watches);
        }
        return;
    }

    const auto connection = store.Get(GamePaths::Connection(matchId));
    Watch& watch = WatchFor(matchId, match, connection, now, watches);
    for (const auto& [id, seat] : match.Players) {
        watch.Tracker.Observe(id, HeartbeatOf(connection, id), now);
    }
    const auto statuses = watch.Tracker.Evaluate(now, Thresholds());
    // Comparing first spares a match with unchanged statuses a write in every pass.
    if (statuses != watch.Written) {
        WritePresence(matchId, watch, statuses, connection, now, watches);
        // A refused write erases the watch, and the reference above then dangles, so nothing below
        // may touch it.
        if (watches.count(matchId) == 0) {
            return;
        }
    }
    if (now - watch.Tracker.LastHeartbeat() >= settings.AbandonedAfter) {
        EndAsInvalid(matchId, stored.Version, now, watches);
        return;
    }

    if (match.Phase != GetDescription(Constants::MatchPhase::FinalVote)) {
        return;
    }
    // Looked up once per watch: first in the live document, where an earlier leader may have left
    // it, and failing that the time of this pass.
    if (!watch.FinalVoteSince) {
        watch.FinalVoteSince = GameTime::Parse(live.Data.value("finalVoteSince", Json()));
        if (!watch.FinalVoteSince) {
            watch.FinalVoteSince = now;
            // Kept with the match so that a new leader keeps the same deadline.
            store.Write(WriteOp{WriteOp::Kind::Update, live.Path,
                                Json{{"finalVoteSince", GameTime::Format(now)}}, std::nullopt});
        }
    }
    std::set<std::string> disconnected;
    // Disconnected players are not waited for, so this stays true once all who are still connected
    // have voted, and also when nobody is connected.
    bool everyoneVoted = true;
    for (const auto& status : statuses) {
        if (status.IsDisconnected) {
            disconnected.insert(status.PlayerId);
        } else if (!match.IsFinishedFinalVote(status.PlayerId)) {
            everyoneVoted = false;
        }
    }
    // For a vote first seen at 12:00:00, with a limit of 30 s and a grace of 5 s, the deadline is
    // 12:00:35, and a pass at exactly that time ends the vote.
    const auto deadline =
        *watch.FinalVoteSince + std::chrono::seconds(match.TimeLimitFinalVote) + settings.FinalVoteGrace;
    if (everyoneVoted || now >= deadline) {
        // On false the watch stays with its FinalVoteSince, so a later pass tries again against
        // the same deadline.
        if (_results.Finish(matchId, disconnected)) {
            watches.erase(matchId);
        }
    }
}

// Stores the new statuses and mirrors a change of master into the connection document in the same
// commit. It may erase the watch, so the caller must check before using it again.
void MatchSupervisor::WritePresence(const std::string& matchId, Watch& watch,
                                    const std::vector<PlayerPresence>& statuses,
                                    const Store::StoredDocument& connection, TimePoint now,
                                    Watches& watches) {
    const std::string nowText = GameTime::Format(now);
    Json players = Json::object();
    Json masterUpdates = Json::object();
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        const auto& status = statuses[i];
        const bool same = i < watch.Written.size() && watch.Written[i] == status;
        // A player whose status is unchanged keeps the stored time, so updatedAt tells when that
        // status last changed, not when the document was written.
        Json updatedAt = nowText;
        if (same && watch.WrittenPlayers.contains(status.PlayerId) &&
            watch.WrittenPlayers[status.PlayerId].contains("updatedAt")) {
            updatedAt = watch.WrittenPlayers[status.PlayerId]["updatedAt"];
        }
        players[status.PlayerId] = Json{{"playerId", status.PlayerId},
                                        {"isMasterClient", status.IsMasterClient},
                                        {"isUnstable", status.IsUnstable},
                                        {"isDisconnected", status.IsDisconnected},
                                        {"updatedAt", updatedAt}};
        const bool wasMaster = i < watch.Written.size() && watch.Written[i].IsMasterClient;
        if (connection.Exists && wasMaster != status.IsMasterClient) {
            // The dotted path addresses this one flag, so the heartbeat beside it is not
            // overwritten. When the master moves from A to B there are two updates: false for A,
            // true for B.
            masterUpdates["players." + status.PlayerId + ".isMasterClient"] = status.IsMasterClient;
        }
    }
    // The Set must stay first, because its new version is read from the front of the results.
    std::vector<WriteOp> ops{WriteOp{WriteOp::Kind::Set, GamePaths::Client(matchId),
                                     Json{{"matchId", matchId}, {"players", players}}, watch.ClientVersion}};
    if (!masterUpdates.empty()) {
        ops.push_back(
            WriteOp{WriteOp::Kind::Update, GamePaths::Connection(matchId), masterUpdates, std::nullopt});
    }
    try {
        const auto results = _context.Store().Commit(ops);
        // Taken over only after the commit, so that the watch describes what is really stored.
        watch.ClientVersion = results.front().Version;
        watch.Written = statuses;
        watch.WrittenPlayers = std::move(players);
    } catch (const StoreError& e) {
        if (e.Code != StoreErrorCode::FailedPrecondition && e.Code != StoreErrorCode::NotFound) {
            throw;
        }
        // Someone else wrote the statuses: start again from what is stored.
        watches.erase(matchId);
    }
}

// The version is that of the match as read when the decision was made, so a match changed since
// then is not ended on old data.
void MatchSupervisor::EndAsInvalid(const std::string& matchId, std::int64_t version, TimePoint now,
                                   Watches& watches) {
    const std::vector<WriteOp> ops{
        WriteOp{WriteOp::Kind::Update, GamePaths::Match(matchId),
                Json{{"isInvalid", true}, {"isEnded", true}, {"endedAt", GameTime::Format(now)}}, version},
        WriteOp{WriteOp::Kind::Delete, GamePaths::Live(matchId), nullptr, std::nullopt}};
    try {
        _context.Store().Commit(ops);
    } catch (const StoreError& e) {
        // The match moved on meanwhile: the next pass looks again.
        if (e.Code != StoreErrorCode::FailedPrecondition) {
            throw;
        }
    }
    // Also reached after a refused commit, so that the next pass looks at the match with a new
    // watch.
    watches.erase(matchId);
}

}  // namespace Whitmoor::Server::Game
