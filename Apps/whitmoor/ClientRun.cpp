#include "Apps/whitmoor/ClientRun.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <thread>

#include <fmt/format.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "Apps/whitmoor/ClientBackend.h"
#include "Apps/whitmoor/ClientChoices.h"
#include "Apps/whitmoor/MatchLauncher.h"
#include "Apps/whitmoor/OnlineRun.h"
#include "Apps/whitmoor/TutorialAutoplay.h"
#include "Platform/Engine/App/Application.h"
#include "Platform/Engine/Scene/Scene.h"
#include "Platform/Engine/Scene/SceneManager.h"
#include "Platform/Rx/MainThreadScheduler.h"
#include "Scripts/Common/Extensions/StringToEnumExtensions.h"
#include "Scripts/Common/Shell/UserPreferences.h"
#include "Scripts/Common/UI/LoadingCanvas.h"
#include "Scripts/Common/Util/AnimationQueue.h"
#include "Scripts/Gallery/GalleryScene.h"
#include "Scripts/Match/Entities/MatchEntity.h"
#include "Scripts/Match/Models/ReplayMatchModel.h"
#include "Scripts/Title/Common/Rules.h"

namespace Whitmoor::Apps::Client {

namespace {

using Platform::Engine::Application;
using Scripts::Common::Controller::PrepareReplayMatchMessage;
using Scripts::Common::Controller::PrepareSoloMatchMessage;
using Scripts::Match::Models::ReplayMatchModel;

constexpr const char* BootSceneName = "Boot";
// A headless run that has not reached its result after this much game time has gone wrong.
constexpr double HeadlessGameSecondsLimit = 2 * 60 * 60;

// The N-th saved match, newest first; a clear error when there is none.
Scripts::Match::Entities::MatchEntity SavedMatch(const std::filesystem::path& folder, int number) {
    ReplayMatchModel model(folder);
    const auto file = model.FilePath();
    std::vector<Scripts::Match::Entities::MatchEntity> matches;
    std::error_code missing;
    if (std::filesystem::exists(file, missing)) {
        try {
            matches = ReplayMatchModel::ReadFile(file);
        } catch (const std::exception& error) {
            throw std::runtime_error(
                fmt::format("The replay file {} is damaged: {}", file.string(), error.what()));
        }
    }
    if (matches.empty()) {
        throw std::runtime_error(
            fmt::format("No saved matches in {}: ended online matches are saved there, solo matches are not",
                        file.string()));
    }
    if (number < 1 || static_cast<std::size_t>(number) > matches.size()) {
        throw std::runtime_error(fmt::format("There {} only {} saved match{} in {}",
                                             matches.size() == 1 ? "is" : "are", matches.size(),
                                             matches.size() == 1 ? "" : "es", file.string()));
    }
    return matches[static_cast<std::size_t>(number - 1)];
}

// The process-wide pieces every scene shows over itself, in a first scene of their own.
void RegisterBootScene(Application& app) {
    app.Scenes().Register(BootSceneName,
                          [&app](Platform::Engine::Scene& scene) { AddProcessWideRoots(app, scene); });
}

// Runs frames (showing the loading screen) until the work on another thread is done.
template <class T>
T WhileLoading(Application& app, std::future<T> work) {
    while (work.wait_for(std::chrono::milliseconds(app.IsHeadless() ? 1 : 0)) != std::future_status::ready) {
        if (app.QuitRequested()) {
            throw std::runtime_error("Closed while connecting");
        }
        app.RunFrame();
    }
    return work.get();
}

int RunGallery(const ClientOptions& options, std::ostream& err) {
    Application app(options.App);
    Scripts::Gallery::GalleryScene::Register(app.Scenes());
    app.Scenes().LoadScene(std::string(Scripts::Gallery::GalleryScene::Name));
    // Headless with no end would never stop.
    app.Run(options.App.headless && !options.Frames ? std::optional<std::uint64_t>(1) : options.Frames);
    if (!options.Screenshot.empty() && !app.SaveScreenshot(options.Screenshot)) {
        err << "Cannot write the screenshot " << options.Screenshot.string() << '\n';
        return 1;
    }
    return 0;
}

int RunMatch(const ClientOptions& options, std::ostream& out, std::ostream& err) {
    const auto dataFolder = DataFolderOf(options);
    auto appOptions = options.App;
    if (!appOptions.preferencesFolder) {
        appOptions.preferencesFolder = dataFolder;
    }

    // Checked before any window opens, so a bad request fails fast.
    std::optional<PrepareSoloMatchMessage> solo;
    std::optional<PrepareReplayMatchMessage> replay;
    const bool tutorial = options.Tutorial;
    if (options.SoloPlayers) {
        solo = PrepareSoloMatchMessage{
            "Easy", *options.SoloPlayers,
            Scripts::Common::Extensions::GetMapType(MapFor(*options.SoloPlayers, options.Map))};
    } else if (!tutorial) {
        const auto match = SavedMatch(dataFolder, options.Replay.value_or(1));
        replay = PrepareReplayMatchMessage{match.Id, match.GetTotalSteps()};
    }

    Application app(appOptions);
    // The stored preferences (review prompt, emoji switch, the match marker) live in the data folder.
    Scripts::Common::Shell::UserPreferences::Attach(app.Preferences());
    RegisterBootScene(app);
    app.Scenes().LoadScene(BootSceneName);
    app.RunFrame();

    MatchLaunch launch;
    launch.DataFolder = dataFolder;
    // A headless replay with no frame count steps to its end by itself.
    launch.Autoplay = options.Autoplay || (replay && appOptions.headless && !options.Frames);
    launch.Seed = options.Seed;
    std::unique_ptr<ClientBackend> backend;
    if (solo || tutorial) {
        if (auto* loading = Scripts::Common::UI::LoadingCanvas::Instance()) {
            loading->Show(Scripts::Common::UI::LoadingCanvas::DefaultMessage);
        }
        backend = std::make_unique<ClientBackend>(options.ServerUrl, dataFolder);
        auto* scheduler = &app.Scheduler();
        auto* connecting = backend.get();
        WhileLoading(app, std::async(std::launch::async,
                                     [connecting, scheduler] { connecting->Connect(*scheduler); }));
        launch.PlayerId = backend->PlayerId();
        launch.PlayerName = backend->PlayerName();
    }

    std::optional<Scripts::Match::Entities::MatchEntity> result;
    MatchLauncher launcher(app, launch, [&](const Scripts::Match::Entities::MatchEntity& match) {
        result = match;
        out << ResultLine(match) << std::endl;
    });
    TutorialAutoplay tutorialAutoplay(app);
    Platform::Rx::Disposable tutorialPresses;
    if (tutorial && options.Autoplay) {
        tutorialPresses = app.OnFrame([&tutorialAutoplay](double) { tutorialAutoplay.Update(); });
    }
    if (tutorial) {
        launcher.Start(Scripts::Common::Controller::PrepareTutorialMatchMessage{});
    } else if (solo) {
        launcher.Start(*solo);
    } else {
        launcher.Start(*replay);
    }

    if (options.Frames) {
        app.Run(options.Frames);
    } else if (app.IsHeadless()) {
        // As fast as it goes: only the frame written at the end is drawn.
        app.SetDrawFrames(false);
        double played = 0.0;
        while (!result && !app.QuitRequested() && played < HeadlessGameSecondsLimit) {
            app.RunFrame();
            played += appOptions.headlessFrameSeconds;
        }
        if (!result) {
            err << (launcher.Error().empty() ? "The match did not reach its result" : launcher.Error())
                << '\n';
            return 1;
        }
        // The result screen's sequence plays out, so the last frame shows it.
        while (Scripts::Common::Util::AnimationQueue::Instance().IsPlayingQueue() && !app.QuitRequested() &&
               played < HeadlessGameSecondsLimit) {
            app.RunFrame();
            played += appOptions.headlessFrameSeconds;
        }
        // Writes the result set off (the ended match's record) finish or give up on their own.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (std::chrono::steady_clock::now() < until && !app.QuitRequested()) {
            app.RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    } else {
        app.Run();
    }
    int code = 0;
    if (!launcher.Error().empty()) {
        err << launcher.Error() << '\n';
        code = 1;
    } else if (!options.Screenshot.empty() && !app.SaveScreenshot(options.Screenshot)) {
        err << "Cannot write the screenshot " << options.Screenshot.string() << '\n';
        code = 1;
    }
    // The scene lets go of the backend before the backend (and its local server) goes.
    app.Scenes().Shutdown();
    backend.reset();
    return code;
}

}  // namespace

std::string ResultLine(const Scripts::Match::Entities::MatchEntity& match) {
    // The tutorial leaves the winner unset and gives the player's own result: whose side won
    // follows from it.
    std::string winner = match.Winner;
    for (const auto& [id, player] : match.Players) {
        if (winner.empty() && player.ResultDetail) {
            const bool detective = player.Identity == "Detective";
            winner = player.ResultDetail->IsWin == detective ? "Detective" : "Jack";
        }
    }
    if (winner.empty()) {
        winner = "none";
    }
    const std::string voted = match.MostVotedPlayer ? match.MostVotedPlayer->PlayerName : "none";
    return fmt::format("result: winner {}, most voted {}", winner, voted);
}

int RunClient(const ClientOptions& options, std::ostream& out, std::ostream& err) {
    // Standard output carries only what scripts read (the result line).
    spdlog::set_default_logger(spdlog::stderr_color_mt("whitmoor"));
    try {
        if (options.Gallery) {
            return RunGallery(options, err);
        }
        if (IsOnlineRun(options)) {
            return RunOnline(options, out, err);
        }
        if (!options.SoloPlayers && !options.Replay && !options.Tutorial) {
            // Until the title screens exist, a plain start plays a four-player solo match.
            ClientOptions solo = options;
            solo.SoloPlayers = 4;
            return RunMatch(solo, out, err);
        }
        return RunMatch(options, out, err);
    } catch (const std::exception& error) {
        err << error.what() << '\n';
        return 1;
    }
}

}  // namespace Whitmoor::Apps::Client
