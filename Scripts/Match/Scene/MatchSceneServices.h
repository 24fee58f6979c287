#pragma once
// What the match scene takes from the program that registers it: the frame loop's scheduler and
// bus, the signed-in player, term lookup, where the replay file lives, and whether the computer
// also plays the local seat. Plain settings, read on the main thread.

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace Whitmoor::Platform::Rx {
class IScheduler;
class MessageBroker;
}  // namespace Whitmoor::Platform::Rx

namespace Whitmoor::Scripts::Match::Scene {

struct MatchSceneServices {
    // Timers, presence loops and hand-overs run here; the engine context's scheduler (the manual
    // clock when headless) when null.
    Platform::Rx::IScheduler* MainThread = nullptr;
    // The process-wide bus when null.
    Platform::Rx::MessageBroker* Broker = nullptr;
    // The signed-in player (the anonymous user id) and the name shown on their seat.
    std::string MyId = "me";
    std::string MyName = "You";
    // Term lookup for every text shown; the key itself when empty.
    std::function<std::string(const std::string&)> Localize;
    // Crash reporting of a failed command; the backend's reporter when empty.
    std::function<void(std::exception_ptr)> ReportError;
    // The user's data folder, where the replay file lives.
    std::filesystem::path ReplayFolder;
    // A solo match's draws from this seed instead of the clock.
    std::optional<std::uint64_t> Seed;
    // The AI plays the local seat as well (demonstrations, smoke runs).
    bool Autoplay = false;
    // The day camera of a tablet (a wider view).
    bool IsTablet = false;
    // Whether a room screen waits after a room match (the result's again button leads there).
    bool CanReturnToRoom = true;
};

}  // namespace Whitmoor::Scripts::Match::Scene
