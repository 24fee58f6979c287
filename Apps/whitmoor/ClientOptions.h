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
