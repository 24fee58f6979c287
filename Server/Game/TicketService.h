#pragma once
// Matchmaking tickets ("matchTicketPools"/{pool}/"matchTickets"/{player id}): v1CreateTicket
// writes the caller's ticket into the pool of its season and app version (major.minor), replacing
// any earlier ticket of the caller in any pool. Thread-safe.
#include <string>

#include "Server/Game/GameContext.h"
#include "Server/Game/PlayerProfiles.h"

namespace Whitmoor::Server::Game {

class TicketService {
public:
    TicketService(const GameContext& context, const PlayerProfiles& profiles)
        : _context(context), _profiles(profiles) {}

    // {type, version, season, isUsedJackTicket} -> {"matchTicketPoolId": pool}.
    Json CreateTicket(const std::string& callerId, const Json& data) const;

    // "rank-s{season}-v{major}-{minor}"; throws ApiError(InvalidArgument) for a version that is
    // not the client's: major.minor[.build[.revision]], plain decimal numbers without leading
    // zeros, major and minor of at most four digits, the others of at most nine.
    static std::string PoolId(int season, const std::string& version);

private:
    const GameContext& _context;
    const PlayerProfiles& _profiles;
};

}  // namespace Whitmoor::Server::Game
