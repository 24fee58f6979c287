#pragma once
// The game's timestamps: RFC 3339 UTC text with microseconds, the form the store gives its own
// commit times, taken from the game's clock so tests with a manual clock see consistent times.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Server/Game/IWallClock.h"

namespace Whitmoor::Server::Game {

class GameTime {
public:
    static std::string Format(TimePoint time);
    // nullopt for anything that is not such a text (a missing field, a pending marker, ...).
    static std::optional<TimePoint> Parse(const nlohmann::ordered_json& value);
};

}  // namespace Whitmoor::Server::Game
