#pragma once
// Puts the match scene into the client: registers it with what it needs from the app (the player,
// the data folder, autoplay), publishes the preparation message that opens it, and reports the
// result once it is shown, or the error that stopped the match. Main thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Scripts/Common/Controller/PrepareMatchMessages.h"

namespace Whitmoor::Platform::Engine {
class Application;
}  // namespace Whitmoor::Platform::Engine

namespace Whitmoor::Scripts::Match::Entities {
class MatchEntity;
}  // namespace Whitmoor::Scripts::Match::Entities

namespace Whitmoor::Apps::Client {

struct MatchLaunch {
    std::filesystem::path DataFolder;
    std::string PlayerId;
    std::string PlayerName;
    bool Autoplay = false;
    std::optional<std::uint64_t> Seed;
};

class MatchLauncher {
public:
    using ResultHandler = std::function<void(const Scripts::Match::Entities::MatchEntity&)>;

    MatchLauncher(Platform::Engine::Application& app, MatchLaunch launch, ResultHandler onResult);
    ~MatchLauncher();
    MatchLauncher(const MatchLauncher&) = delete;
    MatchLauncher& operator=(const MatchLauncher&) = delete;

    void Start(const Scripts::Common::Controller::PrepareSoloMatchMessage& message);
    void Start(const Scripts::Common::Controller::PrepareReplayMatchMessage& message);
    void Start(const Scripts::Common::Controller::PrepareTutorialMatchMessage& message);

    // Empty while nothing has gone wrong.
    const std::string& Error() const { return _error; }

private:
    struct State;
    std::unique_ptr<State> _state;
    std::string _error;
};

}  // namespace Whitmoor::Apps::Client
