/*
 * Opens, fills and expires rooms, the numbered waiting places through which players reach a match.
 * Create draws a free number and writes the room, its match, its live entry and the owner's room
 * list in one commit. Join adds a seat and, with the last one, completes the match and writes its
 * status documents. ExpireRooms frees the numbers of idle or started rooms, and
 * DeleteClosedMatches later removes what closed rooms left behind. Writes depend on the versions
 * read, so Create and Join loop on conflicts while the expiry passes leave them for the next run.
 */
#include "Server/Game/RoomService.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <vector>

#include "Scripts/Match/Entities/MatchEntityJson.h"
#include "Scripts/Title/Common/Rules.h"
#include "Server/Core/ApiError.h"
#include "Server/Core/SecureRandom.h"
#include "Server/Game/FunctionInput.h"
#include "Server/Game/GamePaths.h"
#include "Server/Game/GameTime.h"
#include "Server/Game/MatchFactory.h"

namespace Whitmoor::Server::Game {

using Core::ApiError;
using Core::ErrorStatus;
using Scripts::Match::Entities::MatchFromDocument;
using Scripts::Match::Entities::ToDocument;
using Store::StoreError;
using Store::StoreErrorCode;
using Store::WriteOp;

namespace {

constexpr int MaxSeason = 9999;
constexpr int CreateAttempts = 32;
constexpr int JoinAttempts = 32;

// Requires exactly five ASCII digits. Join checks this before it builds a document path from the
// caller's text.
bool IsRoomId(const std::string& text) {
    return text.size() == 5 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A seat that is present but not yet joined keeps this false, so a room with all its seats
// assigned can still count as open.
bool AllJoined(const Scripts::Match::Entities::MatchEntity& match) {
    return static_cast<int>(match.Players.size()) == match.NumPlayers &&
           std::all_of(match.Players.begin(), match.Players.end(),
                       [](const auto& e) { return e.second.IsJoined; });
}

// Still waiting for players: neither started nor over.
bool IsOpen(const Scripts::Match::Entities::MatchEntity& match) {
    return !match.IsInvalid && !match.IsEnded && match.EndedAt.is_null() && !AllJoined(match);
}

// Closing a room whose match has not started: its number is free again, and the match is marked
// invalid and no longer supervised; its documents go after the grace (DeleteClosedMatches). Each
// write is conditional on the documents as read.
void AppendClose(std::vector<WriteOp>& ops, const std::string& roomPath, std::int64_t roomVersion,
                 const std::string& matchId, std::int64_t matchVersion, const std::string& now) {
    // Nothing is written here; the caller commits these operations, possibly along with others.
    // The room and match deletions and updates carry versions, so a player joining at the same
    // moment makes the whole close fail.
    ops.push_back(WriteOp{WriteOp::Kind::Delete, roomPath, nullptr, roomVersion});
    // An update touches just these two flags. DeleteClosedMatches later looks for both of them
    // together to recognize a match that was closed before it started.
    ops.push_back(WriteOp{WriteOp::Kind::Update, GamePaths::Match(matchId),
                          Json{{"isInvalid", true}, {"isEnded", true}}, matchVersion});
    ops.push_back(WriteOp{WriteOp::Kind::Delete, GamePaths::Live(matchId), nullptr, std::nullopt});
    // This marker outlives the room and starts the grace period at closedAt.
    ops.push_back(WriteOp{WriteOp::Kind::Set, GamePaths::ClosedRoom(matchId),
                          Json{{"matchId", matchId}, {"closedAt", now}}, std::nullopt});
}

}  // namespace

// Returns the rooms on the owner's list that still wait for players, in list order. Create appends
// new rooms at the end, so the oldest come first, and it relies on that when it closes from the
// front.
std::vector<RoomService::OpenRoom> RoomService::OpenRoomsOf(const Store::StoredDocument& owner) const {
    std::vector<OpenRoom> open;
    const auto rooms = owner.Exists ? owner.Data.find("rooms") : owner.Data.end();
    if (!owner.Exists || rooms == owner.Data.end() || !rooms->is_array()) {
        return open;
    }
    auto& store = _context.Store();
    for (const auto& entry : *rooms) {
        const std::string roomId = entry.value("roomId", "");
        const std::string matchId = entry.value("matchId", "");
        const auto room = store.Get(GamePaths::Room(roomId));
        // A room number closed meanwhile may already serve someone else's room.
        if (!room.Exists || room.Data.value("matchId", "") != matchId) {
            continue;
        }
        const auto stored = store.Get(GamePaths::Match(matchId));
        if (stored.Exists && IsOpen(MatchFromDocument(stored.Data))) {
            // Both versions are kept so that a later close applies to exactly the room and match
            // judged open here.
            open.push_back(OpenRoom{roomId, matchId, room.Version, stored.Version});
        }
    }
    return open;
}

Json RoomService::Create(const std::string& callerId, const Json& data) const {
    // All input is checked before the profile or the store is used, so a rejected request leaves
    // nothing behind.
    FunctionInput input(data);
    const int numPlayers = input.Int("numPlayers", 4, 6);
    const std::string mapType = input.Text("mapType", 8);
    const auto maps = Scripts::Title::Common::Rules::GetMapOptions(numPlayers);
    if (std::find(maps.begin(), maps.end(), mapType) == maps.end()) {
        throw ApiError(ErrorStatus::InvalidArgument,
                       fmt::format("\"mapType\" {} is not a map for {} players", mapType, numPlayers));
    }
    const int provisionalVote = input.Int("timeLimitProvisionalVote", 0, 3600);
    // The range check above admits any value up to 3600; this narrows it to the two accepted
    // lengths.
    if (provisionalVote != 15 && provisionalVote != 60) {
        throw ApiError(ErrorStatus::InvalidArgument, "\"timeLimitProvisionalVote\" must be 15 or 60");
    }
    const int season = input.Int("season", 0, MaxSeason);

    const auto profile = _profiles.Ensure(callerId);
    const auto& settings = _context.Settings();
    auto random = _context.MakeRandom();
    auto& store = _context.Store();
    for (int attempt = 0; attempt < CreateAttempts; ++attempt) {
        // A player keeps only a few open rooms: the oldest close for the new one. The client's
        // cancel tells the server nothing, so refusing instead would lock a player who cancelled
        // a few rooms out of rooms until the idle rule closed them.
        const auto owner = store.Get(GamePaths::RoomOwner(callerId));
        // Evaluated again on each attempt, since a failed commit may mean that one of these rooms
        // filled or closed.
        auto open = OpenRoomsOf(owner);
        std::vector<WriteOp> ops;
        // The new room needs a place of its own, so the limit is at least 1. With a limit of 3 and
        // 3 rooms open, 3 - 3 + 1 = 1 closes; with 5 open, 3 close and the remaining 2 plus the
        // new one make 3.
        const std::size_t limit = std::max<std::size_t>(1, settings.MaxOpenRoomsPerPlayer);
        const std::size_t closing = open.size() >= limit ? open.size() - limit + 1 : 0;
        const std::string now = _context.NowText();
        for (std::size_t i = 0; i < closing; ++i) {
            AppendClose(ops, GamePaths::Room(open[i].RoomId), open[i].RoomVersion, open[i].MatchId,
                        open[i].MatchVersion, now);
        }
        // Runs after the closes are queued, because it discards the entries they were built from.
        // What remains goes into the new room list below.
        open.erase(open.begin(), open.begin() + static_cast<std::ptrdiff_t>(closing));

        const std::string roomId = fmt::format("{:05}", random->Range(10000, 100000));
        MatchPlan plan;
        plan.Id = Core::SecureRandom::Hex(16);
        plan.Type = "Room";
        plan.Season = season;
        plan.MapType = mapType;
        plan.Limits = MatchTimeLimits{settings.TimeLimitInvestigation, settings.TimeLimitCrime,
                                      provisionalVote, settings.TimeLimitFinalVote};
        plan.RoomId = roomId;
        plan.Now = now;
        const auto match =
            MatchFactory::MakeRoomMatch(plan, numPlayers, SeatRequest{callerId, profile.Name, false, false});
        // Create fails when the document already exists, which is how a number in use is noticed;
        // no separate lookup is made beforehand.
        ops.push_back(WriteOp{WriteOp::Kind::Create, GamePaths::Room(roomId),
                              Json{{"roomId", roomId},
                                   {"matchId", match.Id},
                                   {"season", season},
                                   {"numPlayers", numPlayers},
                                   {"creatorId", callerId},
                                   {"createdAt", now},
                                   {"updatedAt", now}},
                              std::nullopt});
        ops.push_back(
            WriteOp{WriteOp::Kind::Create, GamePaths::Match(match.Id), ToDocument(match), std::nullopt});
        ops.push_back(
            WriteOp{WriteOp::Kind::Create, GamePaths::Live(match.Id),
                    Json{{"matchId", match.Id}, {"type", match.Type}, {"roomId", roomId}, {"createdAt", now}},
                    std::nullopt});
        // The list is rebuilt from the rooms still open, so entries for started, ended or closed
        // rooms drop out. The new room goes last, which keeps the oldest first.
        Json rooms = Json::array();
        for (const auto& room : open) {
            rooms.push_back(Json{{"roomId", room.RoomId}, {"matchId", room.MatchId}});
        }
        rooms.push_back(Json{{"roomId", roomId}, {"matchId", match.Id}});
        // Conditional, so two creations at once cannot both keep the limit's last place.
        ops.push_back(WriteOp{WriteOp::Kind::Set, GamePaths::RoomOwner(callerId),
                              Json{{"playerId", callerId}, {"rooms", std::move(rooms)}}, owner.Version});
        try {
            // The closes and the new room share this commit, so an old room is not given up for a
            // creation that failed.
            store.Commit(ops);
            return Json{{"roomId", roomId}, {"matchId", match.Id}};
        } catch (const StoreError& e) {
            // AlreadyExists: that room number is taken by an open room, so draw another.
            // FailedPrecondition, NotFound: the player's rooms changed meanwhile; read them again.
            if (e.Code != StoreErrorCode::AlreadyExists && e.Code != StoreErrorCode::FailedPrecondition &&
                e.Code != StoreErrorCode::NotFound) {
                throw;
            }
        }
    }
    // Reached after 32 failed attempts, whether the cause was taken numbers or changes to the
    // player's rooms.
    throw ApiError(ErrorStatus::ResourceExhausted, "No free room number was found; try again");
}

Json RoomService::Join(const std::string& callerId, const Json& data) const {
    if (!data.is_object() || !data.contains("roomId") || !data["roomId"].is_string()) {
        throw ApiError(ErrorStatus::InvalidArgument, "\"roomId\" must be a text");
    }
    const std::string roomId = data["roomId"].get<std::string>();
    const int season = FunctionInput(data).Int("season", 0, MaxSeason);
    // This only checks the allowance. It is spent in miss(), so joining an existing room costs
    // nothing.
    if (!_joinMisses.HasLeft(callerId, _context.Now())) {
        throw ApiError(ErrorStatus::ResourceExhausted,
                       "Too many room numbers that lead to no room; try again in a minute");
    }
    // An unknown number, another season, a full room and an ended match all get the same empty
    // object, and each uses up one miss.
    auto miss = [&] {
        _joinMisses.Spend(callerId, _context.Now());
        return Json::object();
    };
    if (!IsRoomId(roomId)) {
        return miss();
    }
    auto& store = _context.Store();
    for (int attempt = 0; attempt < JoinAttempts; ++attempt) {
        const auto room = store.Get(GamePaths::Room(roomId));
        // A room without a season reads as -1, which cannot equal the accepted range starting at
        // 0.
        if (!room.Exists || room.Data.value("season", -1) != season) {
            return miss();
        }
        const std::string matchId = room.Data.value("matchId", "");
        const auto stored = store.Get(GamePaths::Match(matchId));
        if (!stored.Exists) {
            return miss();
        }
        auto match = MatchFromDocument(stored.Data);
        // Joining again is harmless: a seated player gets the match id back with no write and no
        // miss. This must precede the check below, or a player already seated in a full room would
        // be turned away.
        if (match.Players.contains(callerId)) {
            return Json{{"matchId", matchId}};
        }
        if (match.IsInvalid || match.IsEnded || static_cast<int>(match.Players.size()) >= match.NumPlayers) {
            return miss();
        }
        // The profile is looked up only once a seat is available, so missed numbers do not reach
        // it.
        const auto profile = _profiles.Ensure(callerId);
        const std::string now = _context.NowText();
        MatchFactory::AddRoomSeat(match, SeatRequest{callerId, profile.Name, false, true});
        std::vector<WriteOp> ops;
        // Counted after the seat was added: with NumPlayers 4 and three seats taken before, this
        // join brings the count to 4 and completes the match.
        const bool full = static_cast<int>(match.Players.size()) == match.NumPlayers;
        if (full) {
            auto random = _context.MakeRandom();
            // Completion changes the match, so it must come before the status documents and the
            // match document are built from it. They share one commit, so the completed match does
            // not appear without them.
            MatchFactory::CompleteRoomMatch(match, now, *random);
            ops.push_back(WriteOp{WriteOp::Kind::Set, GamePaths::Connection(matchId),
                                  MatchFactory::MakeConnectionStatus(match), std::nullopt});
            ops.push_back(WriteOp{WriteOp::Kind::Set, GamePaths::Client(matchId),
                                  MatchFactory::MakeClientStatus(match, now), std::nullopt});
            ops.push_back(WriteOp{WriteOp::Kind::Set, GamePaths::Emotions(matchId),
                                  MatchFactory::MakeEmotionChat(match, now), std::nullopt});
        }
        // When two players go for the last seat, one commit wins. The other fails on this version,
        // reads the match again, finds it full and ends as a miss.
        ops.push_back(
            WriteOp{WriteOp::Kind::Set, GamePaths::Match(matchId), ToDocument(match), stored.Version});
        // Conditional on the room too: a room closing at this moment takes no more players.
        ops.push_back(
            WriteOp{WriteOp::Kind::Update, GamePaths::Room(roomId), Json{{"updatedAt", now}}, room.Version});
        try {
            store.Commit(ops);
            return Json{{"matchId", matchId}};
        } catch (const StoreError& e) {
            // NotFound can mean the room was deleted after it was read; the next attempt then sees
            // no room and returns a miss.
            if (e.Code != StoreErrorCode::FailedPrecondition && e.Code != StoreErrorCode::NotFound) {
                throw;
            }
        }
    }
    throw ApiError(ErrorStatus::Unavailable, "The room is changing too fast; try again");
}

namespace {

// One document's work in an expiry pass: a write that lost a race is done again next pass; any
// other failure is logged and the pass goes on.
template <typename Work>
void ForEachQuietly(const std::vector<Store::StoredDocument>& documents, const char* what, Work work) {
    for (const auto& document : documents) {
        try {
            work(document);
        } catch (const StoreError& e) {
            // A lost race stays out of the log because it is expected and the next pass takes the
            // document up again.
            if (e.Code != StoreErrorCode::FailedPrecondition) {
                spdlog::warn("{} {} failed: {}", what, document.Path, e.what());
            }
        } catch (const std::exception& e) {
            // Also catches failures outside the store, such as a JSON field of the wrong type, so
            // one malformed document does not stop the ones after it.
            spdlog::warn("{} {} failed: {}", what, document.Path, e.what());
        }
    }
}

}  // namespace

// Goes over all rooms once, measuring idle time against a single moment taken at the start. A
// failing query is not caught here and ends the pass, unlike a failure on one room.
void RoomService::ExpireRooms() const {
    auto& store = _context.Store();
    const TimePoint now = _context.Now();
    const auto rooms = store.RunQuery(Store::Query{GamePaths::Rooms, {}, {}, std::nullopt});
    ForEachQuietly(rooms, "Closing room", [&](const Store::StoredDocument& room) {
        const std::string matchId = room.Data.value("matchId", "");
        const auto stored = store.Get(GamePaths::Match(matchId));
        std::vector<WriteOp> ops;
        if (stored.Exists && IsOpen(MatchFromDocument(stored.Data))) {
            // Create and Join both set updatedAt, so idle time runs from the last player to
            // arrive. A time that cannot be parsed counts as now, which makes the idle time zero
            // instead of closing the room on bad data.
            const auto lastJoin = GameTime::Parse(room.Data.value("updatedAt", Json())).value_or(now);
            if (now - lastJoin < _context.Settings().RoomIdleAfter) {
                // Leaves the lambda for this room only; the loop moves on to the next.
                return;
            }
            AppendClose(ops, room.Path, room.Version, matchId, stored.Version, _context.NowText());
        } else {
            // Started or over: only the room number is freed.
            ops.push_back(WriteOp{WriteOp::Kind::Delete, room.Path, nullptr, room.Version});
        }
        store.Commit(ops);
    });
    // Runs after the closes, so rooms closed a moment ago are already in its query, though the
    // grace normally keeps their matches for a later pass.
    DeleteClosedMatches();
}

// Second stage of closing a room: works through the markers left by AppendClose and removes the
// documents once the grace is over. Clients still looking at a closed match can read its flags
// until then.
void RoomService::DeleteClosedMatches() const {
    auto& store = _context.Store();
    const TimePoint now = _context.Now();
    const auto closedRooms = store.RunQuery(Store::Query{GamePaths::ClosedRooms, {}, {}, std::nullopt});
    ForEachQuietly(closedRooms, "Deleting the match of", [&](const Store::StoredDocument& closed) {
        const auto closedAt = GameTime::Parse(closed.Data.value("closedAt", Json()));
        // A marker whose closedAt is missing or cannot be parsed counts as past the grace, so it
        // does not stay for ever.
        if (closedAt && now - *closedAt < _context.Settings().ClosedRoomGrace) {
            return;
        }
        const std::string matchId = closed.Data.value("matchId", "");
        std::vector<WriteOp> ops;
        const auto match = store.Get(GamePaths::Match(matchId));
        // Only a match that was never played goes; conditional, as it was read.
        if (match.Exists && match.Data.value("isInvalid", false) && match.Data.value("isEnded", false)) {
            ops.push_back(WriteOp{WriteOp::Kind::Delete, match.Path, nullptr, match.Version});
            for (const auto& path : {GamePaths::Connection(matchId), GamePaths::Client(matchId),
                                     GamePaths::Emotions(matchId), GamePaths::Live(matchId)}) {
                // Join writes the connection, client and emotion documents only when a room fills,
                // so they may not exist for a closed one. Their deletion therefore carries no
                // version.
                ops.push_back(WriteOp{WriteOp::Kind::Delete, path, nullptr, std::nullopt});
            }
        }
        // Queued even when the match is gone or does not qualify, so the marker is not examined
        // again in each pass. Sharing the commit with the match deletion means a conflict there
        // keeps the marker for another try.
        ops.push_back(WriteOp{WriteOp::Kind::Delete, closed.Path, nullptr, closed.Version});
        store.Commit(ops);
    });
}

}  // namespace Whitmoor::Server::Game
