#pragma once
// The profile functions: v1GetHome (profile, "Rank" record of the season, newest news item),
// v1PlayerLookUp and v1PlayerUpdateName. Thread-safe.
#include <string>

#include "Server/Game/GameContext.h"
#include "Server/Game/PlayerProfiles.h"

namespace Whitmoor::Server::Game {

class HomeService {
public:
    HomeService(const GameContext& context, const PlayerProfiles& profiles)
        : _context(context), _profiles(profiles) {}

    // {season} -> {"player":..,"record":..,"latestNewsItem":..}; no news item, no member.
    Json GetHome(const std::string& callerId, const Json& data) const;
    Json LookUp(const std::string& callerId) const;
    // {name} -> the stored profile.
    Json UpdateName(const std::string& callerId, const Json& data) const;

private:
    const GameContext& _context;
    const PlayerProfiles& _profiles;
};

}  // namespace Whitmoor::Server::Game
