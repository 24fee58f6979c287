#pragma once
// What the client was asked to do on its command line.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "Platform/Engine/App/AppOptions.h"

namespace Whitmoor::Apps::Client {

struct ClientOptions {
    Platform::Engine::AppOptions App;
    bool Gallery = false;
    // Solo: 4, 5 or 6 players on a map of that size ("4A", "6C"...; the first one when empty).
    std::optional<int> SoloPlayers;
    std::string Map;
    std::optional<std::uint64_t> Seed;
    // The scripted tutorial.
    bool Tutorial = false;
    // Replay: the N-th saved match, newest first, from 1.
    std::optional<int> Replay;
    // A rank match found by matchmaking (needs ServerUrl).
    bool Rank = false;
    // A room (needs ServerUrl): "create", or the five-digit number of a room to join.
    std::optional<std::string> Room;
    // The room to create: its number of players (4 when not given) and map (Map, the first one
    // for that number when empty).
    std::optional<int> RoomPlayers;
    // The backend; a local server is started when none is given.
    std::optional<std::string> ServerUrl;
    // The AI plays the local seat too.
    bool Autoplay = false;
    std::optional<std::uint64_t> Frames;
    std::filesystem::path Screenshot;
    // The user's data folder (preferences, replay file, local server); the default when empty.
    std::filesystem::path DataFolder;
};

}  // namespace Whitmoor::Apps::Client
