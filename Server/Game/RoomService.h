#pragma once
// Private rooms: v2RoomCreate makes a five-digit room id unique among open rooms and a "Room"
// match holding the creator; v1RoomJoin seats the caller, and the last seat completes the match
// (seat orders and identities drawn, presence and chat documents made). Rooms idle too long
// close, and their unstarted match is marked invalid; so does a player's oldest open room when the
// player opens one more than the settings allow. Thread-safe.
#include <cstdint>
#include <string>
#include <vector>

#include "Server/Game/GameContext.h"
#include "Server/Game/MissBudget.h"
#include "Server/Game/PlayerProfiles.h"

namespace Whitmoor::Server::Game {

class RoomService {
public:
    RoomService(const GameContext& context, const PlayerProfiles& profiles)
        : _context(context), _profiles(profiles), _joinMisses(context.Settings().RoomJoinMissesPerMinute) {}

    // {numPlayers, mapType, timeLimitProvisionalVote, season} -> {"roomId":..,"matchId":..}.
    Json Create(const std::string& callerId, const Json& data) const;
    // {roomId, season} -> {"matchId":..}, or {} for an unknown, full, closed or started room.
    // Such misses are counted per player: past the settings' budget every join is refused with
    // RESOURCE_EXHAUSTED until the budget refills, so room numbers cannot be tried one by one.
    Json Join(const std::string& callerId, const Json& data) const;
    // The expiry loop's work: closes rooms whose match started or ended, and idle rooms, and
    // deletes the documents of matches whose room closed before they started once the grace
    // after the close has passed.
    void ExpireRooms() const;

private:
    struct OpenRoom {
        std::string RoomId;
        std::string MatchId;
        std::int64_t RoomVersion = 0;
        std::int64_t MatchVersion = 0;
    };
    // The player's rooms whose match still waits for players, oldest first, from the player's
    // owner record; rooms closed, started or over since drop out.
    std::vector<OpenRoom> OpenRoomsOf(const Store::StoredDocument& owner) const;
    void DeleteClosedMatches() const;

    const GameContext& _context;
    const PlayerProfiles& _profiles;
    mutable MissBudget _joinMisses;
};

}  // namespace Whitmoor::Server::Game
