#include "Tests/Scripts/Match/Models/GameTestServer.h"

#include <atomic>
#include <random>
#include <stdexcept>

#include "Scripts/Common/Random/IRandomSource.h"
#include "Server/Api/HttpServer.h"

namespace Whitmoor::Tests {

namespace {

GameTestServer* Current = nullptr;

// Chosen before the tests start, so the default client signs in on this server.
[[maybe_unused]] const bool Chosen = [] {
    WrapperTestEnvironment::UseServer([] { return std::make_unique<GameTestServer>(); });
    return true;
}();

}  // namespace

GameTestServer::GameTestServer() {
    std::random_device device;
    _folder = std::filesystem::temp_directory_path() / ("whitmoor-match-test-" + std::to_string(device()));
    std::filesystem::create_directories(_folder);
    Server::Core::ServerConfig config;
    config.Port = 0;
    config.ProjectId = "whitmoor-test";
    config.DataFolder = _folder / "data";
    config.StoreUrl = "sqlite:" + (_folder / "whitmoor.db").string();
    config.StorageFolder = _folder / "storage";
    config.IoThreads = 2;
    config.WorkerThreads = 8;
    config.ResolveDefaults();
    _server = std::make_unique<Server::Api::WhitmoorServer>(config);

    _clock = std::make_shared<Server::Game::ManualWallClock>();
    Server::Game::GameSettings settings;
    settings.Clock = _clock;
    // Seeded draws, so a failing run can be told apart from the next one by its seeds alone.
    auto seed = std::make_shared<std::atomic<std::uint64_t>>(1);
    settings.MakeRandom = [seed] { return Scripts::Common::Random::MakeSeededRandom((*seed)++); };
    // Functions and rules go in before the server starts.
    _game = std::make_unique<Server::Game::GameModule>(*_server, settings);
    _port = _server->Start();
    Current = this;
}

GameTestServer::~GameTestServer() {
    Current = nullptr;
    // The loops first, then the server; the module last, since the server's handlers refer to it.
    _game->Stop();
    _server->Stop();
    _server.reset();
    _game.reset();
    std::error_code ignored;
    std::filesystem::remove_all(_folder, ignored);
}

GameTestServer& GameTestServer::Get() {
    if (Current == nullptr) {
        throw std::logic_error("the game test server runs only while the tests do");
    }
    return *Current;
}

Platform::Backend::BackendSettings GameTestServer::Settings() const {
    Platform::Backend::BackendSettings settings;
    settings.ServerUrl = "http://127.0.0.1:" + std::to_string(_port);
    settings.ProjectId = "whitmoor-test";
    settings.CrashLogFile = _folder / "crash-reports.jsonl";
    settings.RequestTimeout = std::chrono::milliseconds(10000);
    return settings;
}

void GameTestServer::StopServing() {
    _server->Network().Stop();
}

void GameTestServer::Tick() {
    if (!_game->Tick()) {
        throw std::logic_error("the game test server does not lead its own loops");
    }
}

}  // namespace Whitmoor::Tests
