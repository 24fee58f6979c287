#include "Apps/whitmoor/OnlineRun.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "Apps/whitmoor/ClientBackend.h"
#include "Apps/whitmoor/ClientChoices.h"
#include "Apps/whitmoor/ClientRun.h"
#include "Apps/whitmoor/MatchLauncher.h"
#include "Platform/Backend/BackendClient.h"
#include "Platform/Backend/DependencyStatus.h"
#include "Platform/Engine/App/Application.h"
#include "Platform/Engine/Scene/Scene.h"
#include "Platform/Engine/Scene/SceneManager.h"
#include "Platform/Localization/TermTable.h"
#include "Platform/Rx/CompositeDisposable.h"
#include "Platform/Rx/MainThreadScheduler.h"
#include "Platform/Rx/MessageBroker.h"
#include "Scripts/Common/Controller/PrepareMatchController.h"
#include "Scripts/Common/Controller/PrepareMatchMessages.h"
#include "Scripts/Common/Controller/StartMatchMakingMessage.h"
#include "Scripts/Common/Shell/UserPreferences.h"
#include "Scripts/Common/UI/LoadingCanvas.h"
#include "Scripts/Common/UI/PopUpCanvas.h"
#include "Scripts/Match/Entities/MatchEntity.h"
#include "Scripts/Match/Models/ReplayMatchModel.h"
#include "Scripts/Title/Common/Rules.h"
#include "Scripts/Title/MatchMaking/MatchMakingController.h"
#include "Scripts/Title/Room/RoomController.h"
#include "Scripts/Title/Room/RoomViewModel.h"

namespace Whitmoor::Apps::Client {

namespace {

using Platform::Engine::Application;
using Scripts::Title::MatchMaking::MatchMakingController;
using Scripts::Title::MatchMaking::OnlineSearchSettings;
using Scripts::Title::Room::RoomController;

constexpr const char* OnlineSceneName = "Online";
constexpr const char* RoomCreate = "create";
constexpr int DefaultRoomPlayers = 4;
// Bounds of each wait, so a client never hangs: connecting, finding the match (other players may
// be slow to come), and playing it to its result.
constexpr auto ConnectTimeout = std::chrono::seconds(15);
constexpr auto SearchTimeout = std::chrono::minutes(5);
constexpr auto MatchTimeout = std::chrono::minutes(45);

struct OnlineRequest {
    bool Rank = false;
    bool CreateRoom = false;
    std::string RoomNumber;
    Scripts::Title::Room::RoomRuleEntity Rule;
};

// Checked before any window opens or the server is asked anything.
OnlineRequest ReadRequest(const ClientOptions& options) {
    if (!options.ServerUrl) {
        throw std::runtime_error(
            "--rank and --room play against a server: give its address with --server URL");
    }
    if (options.Rank && options.Room) {
        throw std::runtime_error("Choose one of --rank and --room");
    }
    if (options.SoloPlayers || options.Replay || options.Tutorial) {
        throw std::runtime_error("--rank and --room cannot be combined with --solo, --replay or --tutorial");
    }
    OnlineRequest request;
    request.Rank = options.Rank;
    if (!options.Room) {
        if (options.RoomPlayers || !options.Map.empty()) {
            throw std::runtime_error(
                "--players and --map choose the rules of a room made with --room create");
        }
        return request;
    }
    const auto& room = *options.Room;
    if (room == RoomCreate) {
        request.CreateRoom = true;
        const int players = options.RoomPlayers.value_or(DefaultRoomPlayers);
        if (players < 4 || players > 6) {
            throw std::runtime_error(fmt::format("--players {}: a room has 4, 5 or 6 players", players));
        }
        request.Rule.NumPlayer = players;
        request.Rule.MapType = MapFor(players, options.Map);
        return request;
    }
    const bool fiveDigits = room.size() == 5 && std::all_of(room.begin(), room.end(),
                                                            [](unsigned char c) { return std::isdigit(c); });
    if (!fiveDigits) {
        throw std::runtime_error(
            fmt::format("--room {}: give \"create\" or the five-digit number of the room to join", room));
    }
    if (options.RoomPlayers || !options.Map.empty()) {
        throw std::runtime_error(
            "--players and --map are the creator's choice; a joiner gives only the number");
    }
    request.RoomNumber = room;
    return request;
}

// The anonymous player lives in the data folder, one per server: two clients on one folder would
// sit in the match as one player. The lock makes the second one stop with a message instead; it
// goes with the process.
class DataFolderLock {
public:
    explicit DataFolderLock(const std::filesystem::path& folder) {
        std::filesystem::create_directories(folder);
        const auto path = folder / "online.lock";
        _fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (_fd < 0 || ::flock(_fd, LOCK_EX | LOCK_NB) != 0) {
            throw std::runtime_error(fmt::format(
                "Another client plays online from the data folder {}; give each client its own --data folder "
                "(each folder is one player)",
                folder.string()));
        }
    }
    ~DataFolderLock() {
        if (_fd >= 0) {
            ::close(_fd);
        }
    }
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

private:
    int _fd = -1;
};

// Headless frames follow the wall clock here: the server's clocks and its presence thresholds are
// real time, and a manual clock racing ahead would make this client think the others dropped out
// (and play their seats) or time its own turns out early.
class FramePacer {
public:
    explicit FramePacer(Application& app) : _app(app), _last(std::chrono::steady_clock::now()) {}

    void RunFrame() {
        if (!_app.IsHeadless()) {
            _app.RunFrame();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const auto now = std::chrono::steady_clock::now();
        const std::chrono::duration<double> elapsed = now - _last;
        _last = now;
        // A long stall (a slow machine) is caught up in one step, not a burst of frames.
        _app.Step(elapsed.count());
    }

private:
    Application& _app;
    std::chrono::steady_clock::time_point _last;
};

// Asks the server's health check now and then while the search waits: a search only listens, and a
// listener reconnects without end, so a server that went away would otherwise be noticed only
// when the search gives up. Gone after several unanswered checks in a row.
class ServerWatch {
public:
    static constexpr auto Interval = std::chrono::seconds(10);
    static constexpr int MissesToGone = 3;

    explicit ServerWatch(std::shared_ptr<Platform::Backend::BackendClient> client)
        : _client(std::move(client)) {}

    // Call every frame; true once the server counts as gone.
    bool IsGone() {
        const auto now = Clock::now();
        if (!_state->Pending && now >= _next) {
            _next = now + Interval;
            _state->Pending = true;
            _client->CheckDependencies(
                [state =
                     _state](Platform::Backend::BackendResult<Platform::Backend::DependencyStatus> result) {
                    const bool ok =
                        result.Ok() && result.Value() == Platform::Backend::DependencyStatus::Available;
                    state->Misses = ok ? 0 : state->Misses + 1;
                    state->Pending = false;
                });
        }
        return _state->Misses >= MissesToGone;
    }

private:
    using Clock = std::chrono::steady_clock;
    struct State {
        std::atomic<bool> Pending{false};
        std::atomic<int> Misses{0};
    };
    std::shared_ptr<Platform::Backend::BackendClient> _client;
    // Outlives this watch when an answer comes late.
    std::shared_ptr<State> _state = std::make_shared<State>();
    Clock::time_point _next = Clock::now() + Interval;
};

std::string Localize(const std::string& key) {
    return Platform::Localization::TermTable::Instance().Get(key);
}

}  // namespace

bool IsOnlineRun(const ClientOptions& options) {
    return options.Rank || options.Room.has_value();
}

int RunOnline(const ClientOptions& options, std::ostream& out, std::ostream& err) {
    const auto request = ReadRequest(options);
    const auto dataFolder = DataFolderOf(options);
    DataFolderLock lock(dataFolder);
    auto appOptions = options.App;
    if (!appOptions.preferencesFolder) {
        appOptions.preferencesFolder = dataFolder;
    }

    Application app(appOptions);
    // The match-in-progress marker and the other stored preferences belong to this player's data
    // folder, not to the user's shared store that four clients on one machine would all write.
    Scripts::Common::Shell::UserPreferences::Attach(app.Preferences());
    FramePacer pacer(app);
    // Frames run while something happens elsewhere; false when the bound passed or the window closed.
    auto runUntil = [&](const std::function<bool()>& done, std::chrono::steady_clock::duration bound) {
        const auto until = std::chrono::steady_clock::now() + bound;
        while (!done()) {
            if (app.QuitRequested() || std::chrono::steady_clock::now() > until) {
                return false;
            }
            pacer.RunFrame();
        }
        return true;
    };

    // The searching screen and the process-wide pieces the match scene shows over itself.
    std::string failure;
    bool handedOver = false;
    Platform::Rx::CompositeDisposable subscriptions;
    app.Scenes().Register(OnlineSceneName,
                          [&app](Platform::Engine::Scene& scene) { AddProcessWideRoots(app, scene); });
    app.Scenes().LoadScene(OnlineSceneName);
    app.RunFrame();
    if (auto* loading = Scripts::Common::UI::LoadingCanvas::Instance()) {
        loading->Show(Scripts::Common::UI::LoadingCanvas::DefaultMessage);
    }

    ClientBackend backend(options.ServerUrl, dataFolder);
    auto* scheduler = &app.Scheduler();
    auto connecting = std::async(std::launch::async,
                                 [&backend, scheduler] { backend.Connect(*scheduler, ConnectTimeout); });
    runUntil([&] { return connecting.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
             ConnectTimeout * 3);
    if (connecting.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        // Connect gives up by itself within its own bounds; wait for it before the backend goes.
        connecting.wait();
    }
    connecting.get();
    if (auto* loading = Scripts::Common::UI::LoadingCanvas::Instance()) {
        loading->Hide();
    }

    MatchLaunch launch;
    launch.DataFolder = dataFolder;
    launch.Autoplay = options.Autoplay;
    launch.PlayerId = backend.PlayerId();
    launch.PlayerName = backend.PlayerName();
    std::optional<Scripts::Match::Entities::MatchEntity> result;
    MatchLauncher launcher(app, launch, [&](const Scripts::Match::Entities::MatchEntity& match) {
        result = match;
        out << ResultLine(match) << std::endl;
    });
    subscriptions.Add(Platform::Rx::MessageBroker::Default()
                          .Receive<Scripts::Common::Controller::PrepareOnlineMatchMessage>()
                          .Subscribe([&](const auto& message) {
                              handedOver = true;
                              spdlog::info("Match {} found; opening it", message.MatchId);
                          }));

    OnlineSearchSettings search;
    search.MainThread = &app.Scheduler();
    search.MyId = backend.PlayerId();
    search.AppVersion = backend.Client()->Settings().AppVersion;
    search.Localize = Localize;
    auto onError = [&](const std::string& message) { failure = message; };
    bool canceled = false;
    auto onCancel = [&](const bool&) {
        canceled = true;
        if (failure.empty()) {
            failure = "The search was cancelled";
        }
    };
    Scripts::Title::MatchMaking::OnlineSearchControllerSettings settings;
    settings.Search = search;
    settings.MyName = backend.PlayerName();
    auto addController = [&]<class Controller>() -> Controller& {
        auto* scene = app.Scenes().Current();
        if (scene == nullptr || scene->Name() != OnlineSceneName) {
            throw std::runtime_error("The searching screen did not open");
        }
        auto& controller = scene->AddRoot<Controller>(settings);
        subscriptions.Add(controller.ErrorShown.Subscribe(onError));
        subscriptions.Add(controller.Canceled.Subscribe(onCancel));
        return controller;
    };
    // The result's play again asks for the next search once the searching screen has gone with the
    // match scene: it comes back for that search.
    std::optional<bool> nextSearch;
    if (request.Rank) {
        addController.operator()<MatchMakingController>();
        subscriptions.Add(Platform::Rx::MessageBroker::Default()
                              .Receive<Scripts::Common::Controller::StartMatchMakingMessage>()
                              .Subscribe([&](const auto& message) {
                                  if (handedOver) {
                                      nextSearch = message.IsUseJackTicket;
                                  }
                              }));
        Platform::Rx::MessageBroker::Default().Publish(
            Scripts::Common::Controller::StartMatchMakingMessage{});
    } else {
        auto& controller = addController.operator()<RoomController>();
        subscriptions.Add(controller.ViewModel().RoomId.Subscribe([&out](const std::string& roomId) {
            // Read by whoever shares the number with the joiners: written at once.
            out << "room: " << roomId << std::endl;
        }));
        if (request.CreateRoom) {
            controller.Create(request.Rule);
        } else {
            controller.Join(request.RoomNumber);
        }
    }

    // A window keeps its error pop-up up until it is answered; headless, an error ends the run.
    const bool headless = app.IsHeadless();
    // Runs the search started until its match is handed over; false (with the failure) otherwise.
    auto awaitMatch = [&] {
        ServerWatch server(backend.Client());
        bool serverGone = false;
        auto searchEnded = [&] {
            serverGone = !handedOver && server.IsGone();
            return handedOver || serverGone || (!failure.empty() && (headless || canceled));
        };
        if (!runUntil(searchEnded, SearchTimeout) && failure.empty()) {
            failure = app.QuitRequested() ? "Closed while searching" : "No match was made in time";
        }
        if (serverGone) {
            failure = fmt::format("The server at {} stopped answering", backend.ServerUrl());
        }
        return handedOver;
    };
    int code = 0;
    if (!awaitMatch()) {
        code = 1;
    } else if (headless) {
        app.SetDrawFrames(false);
        // Nobody answers a pop-up here: the match scene's error pop-up ends the run.
        auto errorShown = [] {
            const auto* popUp = Scripts::Common::UI::PopUpCanvas::Instance();
            return popUp != nullptr && popUp->IsShown();
        };
        if (!runUntil([&] { return result.has_value() || errorShown(); }, MatchTimeout) || !result) {
            if (errorShown()) {
                failure = "The match stopped: " +
                          Scripts::Common::UI::PopUpCanvas::Instance()->BodyText().GetText();
            } else {
                failure = app.QuitRequested() ? "Closed during the match"
                                              : "The match did not reach its result in time";
            }
            code = 1;
        } else {
            // Writes the result set off finish or give up on their own.
            const auto drain = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            runUntil([&] { return std::chrono::steady_clock::now() > drain; }, std::chrono::seconds(2));
        }
    } else {
        while (!app.QuitRequested()) {
            if (!nextSearch) {
                app.RunFrame();
                continue;
            }
            // The searching screen again, then the next match scene and its result.
            const bool useJackTicket = *std::exchange(nextSearch, std::nullopt);
            handedOver = false;
            canceled = false;
            failure.clear();
            result.reset();
            app.Scenes().LoadScene(OnlineSceneName);
            app.RunFrame();
            addController.operator()<MatchMakingController>().StartMatchmaking(useJackTicket);
            if (!awaitMatch()) {
                break;
            }
        }
        code = result ? 0 : 1;
        if (!result && failure.empty()) {
            failure = "Closed before the match reached its result";
        }
    }
    if (code != 0) {
        err << (failure.empty() ? std::string("The online match did not reach its result") : failure) << '\n';
    } else if (!options.Screenshot.empty() && !app.SaveScreenshot(options.Screenshot)) {
        err << "Cannot write the screenshot " << options.Screenshot.string() << '\n';
        code = 1;
    }
    subscriptions.Dispose();
    // The scene lets go of the backend before the backend goes.
    app.Scenes().Shutdown();
    return code;
}

}  // namespace Whitmoor::Apps::Client
