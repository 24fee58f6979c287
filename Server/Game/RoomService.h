#pragma once
// Private rooms: v2RoomCreate makes a five-digit room id unique among open rooms and a "Room"
// match holding the creator; v1RoomJoin seats the caller, and the last seat completes the match
// (seat orders and identities drawn, presence and chat documents made). Rooms idle too long
// close, and their unstarted match is marked invalid. Thread-safe.
#include <string>

#include "Server/Game/GameContext.h"
#include "Server/Game/PlayerProfiles.h"

namespace Whitmoor::Server::Game {

class RoomService {
public:
    RoomService(const GameContext& context, const PlayerProfiles& profiles)
        : _context(context), _profiles(profiles) {}

    // {numPlayers, mapType, timeLimitProvisionalVote, season} -> {"roomId":..,"matchId":..}.
    Json Create(const std::string& callerId, const Json& data) const;
    // {roomId, season} -> {"matchId":..}, or {} for an unknown, full, closed or started room.
    Json Join(const std::string& callerId, const Json& data) const;
    // The expiry loop's work: closes rooms whose match started or ended, and idle rooms.
    void ExpireRooms() const;

private:
    const GameContext& _context;
    const PlayerProfiles& _profiles;
};

}  // namespace Whitmoor::Server::Game
