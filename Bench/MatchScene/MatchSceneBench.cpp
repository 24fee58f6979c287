// The whole match scene headless (software renderer): a solo match of six seats built as the
// client builds it, the board set to night with its fog under every heads-up view, timed frame by
// frame with the camera still and moving between the day view and the night close-up; the time
// the client takes to its first frame (in this process, and `whitmoor --solo 6 --headless
// --frames 1` with the local server it starts); and the resident memory after a whole autoplayed
// match against that after its first frame and once the board is up, then after two more matches
// in the same process. Goals: median frame 4 ms still and 16 ms moving at 1280 x 720, memory
// within 1.2 times. Options: --seconds S of frames timed per case, --client PATH
// of the client binary, --only memory|first|frames for one part alone.

// The views first: their headers name the shared Common namespace in a way that the match rules'
// own Common namespace, once declared, would capture.
#include "Scripts/Match/UI/MatchView.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "Platform/Engine/App/Application.h"
#include "Platform/Engine/Board/BoardView.h"
#include "Platform/Engine/Scene/SceneManager.h"
#include "Platform/Rx/ManualClock.h"
#include "Platform/Rx/MessageBroker.h"
#include "Scripts/Match/Common/Constants.h"
#include "Scripts/Match/Objects/TileObject.h"
#include "Scripts/Match/Scene/MatchController.h"
#include "Scripts/Match/Scene/MatchMessages.h"
#include "Scripts/Match/Scene/MatchScene.h"

namespace {

using namespace Whitmoor;
using Clock = std::chrono::steady_clock;
using Scripts::Match::Scene::MatchController;
using MatchConstants = Scripts::Match::Common::Constants;

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// VmRSS of this process in KiB; 0 where it cannot be read.
long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return 0;
}

struct Timings {
    double median = 0.0;
    double p99 = 0.0;
};

Timings Summarise(std::vector<double> frames) {
    std::sort(frames.begin(), frames.end());
    if (frames.empty()) {
        return {};
    }
    return {frames[frames.size() / 2], frames[std::min(frames.size() - 1, frames.size() * 99 / 100)]};
}

// A headless client with the match scene registered as the client registers it, on its own bus.
class SoloClient {
public:
    static constexpr double FastFrameSeconds = 0.05;

    SoloClient(int width, int height, bool autoplay) : _folder(MakeFolder()) {
        Platform::Engine::AppOptions options;
        options.headless = true;
        options.width = width;
        options.height = height;
        options.audio = false;
        options.preferencesFolder = _folder / "preferences";
        _app = std::make_unique<Platform::Engine::Application>(options);
        Scripts::Match::Scene::MatchSceneServices services;
        services.Broker = &_broker;
        services.Autoplay = autoplay;
        services.ReplayFolder = _folder;
        Scripts::Match::Scene::MatchScene::Register(_app->Scenes(), services);
        _loaded = _app->Scenes().SceneLoaded.Subscribe([this](const std::string& name) {
            if (name != Scripts::Match::Scene::MatchScene::SceneName) {
                return;
            }
            controller = _app->Scenes().Current()->FindAs<MatchController>(
                std::string(Scripts::Match::Scene::MatchScene::ControllerName));
            if (controller != nullptr) {
                controller->SetSoloMatchEssentialData(6, "Easy",
                                                      Scripts::Title::Common::Rules::MapType::Map6A);
            }
        });
        _results = _broker.Receive<Scripts::Match::Scene::MatchResultMessage>().Subscribe(
            [this](const Scripts::Match::Scene::MatchResultMessage&) { ended = true; });
    }
    ~SoloClient() {
        _loaded.Dispose();
        _results.Dispose();
        _app.reset();
        std::error_code ignored;
        std::filesystem::remove_all(_folder, ignored);
    }

    Platform::Engine::Application& App() { return *_app; }
    void Load() { _app->Scenes().LoadScene(std::string(Scripts::Match::Scene::MatchScene::SceneName)); }
    double Now() { return _app->HeadlessClock()->NowSeconds(); }

    // Runs undrawn until the condition holds; false when it did not within the game time.
    bool FastForward(const std::function<bool()>& done, double maxSeconds, int drawEvery = 0) {
        const double end = Now() + maxSeconds;
        int frame = 0;
        while (!done()) {
            if (Now() >= end) {
                return false;
            }
            _app->SetDrawFrames(drawEvery > 0 && ++frame % drawEvery == 0);
            _app->Step(FastFrameSeconds);
        }
        _app->SetDrawFrames(true);
        return true;
    }

    MatchController* controller = nullptr;
    bool ended = false;

private:
    static std::filesystem::path MakeFolder() {
        static int made = 0;
        auto folder =
            std::filesystem::temp_directory_path() /
            ("whitmoor-bench-match-scene-" + std::to_string(::getpid()) + "-" + std::to_string(made++));
        std::filesystem::create_directories(folder);
        return folder;
    }

    std::filesystem::path _folder;
    Platform::Rx::MessageBroker _broker;
    std::unique_ptr<Platform::Engine::Application> _app;
    Platform::Rx::Disposable _loaded;
    Platform::Rx::Disposable _results;
};

void FrameTimes(int width, int height, double seconds) {
    SoloClient client(width, height, false);
    client.Load();
    client.App().SetDrawFrames(false);
    // The local detective's first placement: the board is up and waits for a tap.
    if (!client.FastForward(
            [&] {
                return client.controller != nullptr && !client.controller->TileObjects().empty() &&
                       client.controller->CanPlayerAct();
            },
            120.0)) {
        std::printf("%dx%d: the local turn never came\n", width, height);
        return;
    }
    auto& board = client.controller->Board().Scene();
    board.Light().intensity = MatchConstants::LightIntensityNight;
    board.Fog().SetEnabled(true);
    auto& camera = board.Camera();
    const glm::vec3 dayPosition = camera.Position();
    const glm::vec3 dayAngles = camera.EulerAngles();
    const auto& tile = client.controller->TileObjects().front();
    const glm::vec3 at = tile->WorldPosition();
    const auto night = MatchConstants::GetTokenCameraPosition({at.x, at.y, at.z});
    const glm::vec3 nightPosition(night.x, night.y, night.z);
    const glm::vec3 nightAngles(MatchConstants::CameraNightAngleX, 0.0f, 0.0f);
    // Warm up: text pictures, glyphs and the board's still picture.
    client.App().RunFrames(60);

    for (const bool moving : {false, true}) {
        std::vector<double> frames;
        // How the board was drawn: triangles laid and frames over its still picture.
        std::size_t triangles = 0;
        std::size_t fromPicture = 0;
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        int frame = 0;
        while (Clock::now() < end) {
            if (moving) {
                const float t = 0.5f - 0.5f * std::cos(static_cast<float>(frame) * 0.035f);
                camera.SetPosition(glm::mix(dayPosition, nightPosition, t));
                camera.SetEulerAngles(glm::mix(dayAngles, nightAngles, t));
            } else {
                camera.SetPosition(dayPosition);
                camera.SetEulerAngles(dayAngles);
            }
            ++frame;
            const auto start = Clock::now();
            client.App().RunFrame();
            frames.push_back(Milliseconds(Clock::now() - start));
            const auto& drawn = client.controller->Board().Renderer();
            triangles += drawn.TrianglesDrawn();
            fromPicture += drawn.DrewFromCache() ? 1 : 0;
        }
        const Timings t = Summarise(frames);
        const auto count = std::max<std::size_t>(1, frames.size());
        std::printf(
            "frame %dx%d %-6s median %6.2f ms  p99 %6.2f ms  (%zu frames; board %zu triangles a frame, "
            "%zu%% over its still picture)\n",
            width, height, moving ? "moving" : "still", t.median, t.p99, frames.size(), triangles / count,
            fromPicture * 100 / count);
    }
}

void FirstFrameInProcess() {
    const auto start = Clock::now();
    SoloClient client(1280, 720, false);
    client.Load();
    client.App().RunFrame();
    std::printf("first frame in process (1280x720, app, scene and its first frame drawn): %.1f ms\n",
                Milliseconds(Clock::now() - start));
}

void FirstFrameOfClient(const std::string& client) {
    if (client.empty() || !std::filesystem::exists(client)) {
        std::printf("first frame of the client: no client binary at '%s'\n", client.c_str());
        return;
    }
    const auto data =
        std::filesystem::temp_directory_path() / ("whitmoor-bench-client-" + std::to_string(::getpid()));
    std::filesystem::create_directories(data);
    // The client keeps its data (and its local server's) in the user's data folder.
    const std::string command = "env XDG_DATA_HOME='" + data.string() +
                                "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + client +
                                "' --solo 6 --headless --frames 1 > /dev/null 2>&1";
    std::vector<double> runs;
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        const int code = std::system(command.c_str());
        const double ms = Milliseconds(Clock::now() - start);
        if (code != 0) {
            std::printf("first frame of the client: '%s' failed (%d)\n", command.c_str(), code);
            break;
        }
        runs.push_back(ms);
    }
    if (!runs.empty()) {
        std::sort(runs.begin(), runs.end());
        std::printf(
            "first frame of `whitmoor --solo 6 --headless --frames 1` (start to exit, local server "
            "included; median of %zu runs): %.0f ms\n",
            runs.size(), runs[runs.size() / 2]);
    }
    std::error_code ignored;
    std::filesystem::remove_all(data, ignored);
}

void MemoryOverMatches() {
    SoloClient client(1280, 720, true);
    client.Load();
    client.App().RunFrame();
    const long first = ResidentKiB();
    // The first frame is the match-found screen; the board comes up 9 s later, and its still
    // picture is made once the tiles and tokens have come to rest.
    client.FastForward(
        [&] {
            return client.controller != nullptr && !client.controller->TileObjects().empty() &&
                   client.controller->Board().Renderer().CacheBuilds() > 0;
        },
        60.0, 1);
    const long board = ResidentKiB();
    // Every 20th frame drawn, so that what drawing keeps is counted too. Later matches run in
    // the same process, as a window's "Play again" does.
    constexpr int Matches = 3;
    std::vector<long> ends;
    double gameSeconds = 0.0;
    for (int match = 0; match < Matches; ++match) {
        if (match > 0) {
            client.ended = false;
            client.controller = nullptr;
            client.Load();
        }
        const double start = client.Now();
        if (!client.FastForward([&] { return client.ended; }, 3600.0, 20)) {
            std::printf("memory: an autoplayed match did not reach its result within an hour of game time\n");
            return;
        }
        client.App().RunFrame();
        gameSeconds = client.Now() - start;
        ends.push_back(ResidentKiB());
    }
    const auto mib = [](long kib) { return static_cast<double>(kib) / 1024.0; };
    const auto ratio = [](long to, long from) {
        return from > 0 ? static_cast<double>(to) / static_cast<double>(from) : 0.0;
    };
    std::printf(
        "resident memory: after the first frame (match-found screen) %.1f MiB, once the board is up "
        "with its still picture %.1f MiB, after the whole match (%.0f s of game time) %.1f MiB: "
        "%.2fx the first frame, %.2fx the board's\n",
        mib(first), mib(board), gameSeconds, mib(ends.front()), ratio(ends.front(), first),
        ratio(ends.front(), board));
    std::printf("resident memory after each of %d matches in one process:", Matches);
    for (const long end : ends) {
        std::printf(" %.1f MiB", mib(end));
    }
    std::printf(" (%.2fx the first match's)\n", ratio(ends.back(), ends.front()));
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 4.0;
    std::string client = WHITMOOR_CLIENT_PATH;
    // "memory", "first" or "frames" runs that part alone (profiling one of them).
    std::string only;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--seconds") {
            seconds = std::atof(argv[i + 1]);
        } else if (name == "--client") {
            client = argv[i + 1];
        } else if (name == "--only") {
            only = argv[i + 1];
        }
    }
    // Memory first, while the process is fresh.
    const auto runs = [&only](const char* part) { return only.empty() || only == part; };
    if (runs("memory")) {
        MemoryOverMatches();
    }
    if (runs("first")) {
        FirstFrameInProcess();
        FirstFrameOfClient(client);
    }
    if (runs("frames")) {
        FrameTimes(1280, 720, seconds);
        FrameTimes(1920, 1080, seconds);
    }
    return 0;
}
