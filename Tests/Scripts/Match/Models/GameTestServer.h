#pragma once
// The server the match model and view-model tests play on: a real whitmoor-server in this
// process with the game's logic and its access rules, a fresh SQLite file, an ephemeral port, a
// manual clock and seeded draws. Its loops run only when a test ticks them. Linking this file into
// a test program makes it the program's server (see WrapperTestEnvironment).
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "Server/Api/WhitmoorServer.h"
#include "Server/Game/GameModule.h"
#include "Server/Game/ManualWallClock.h"
#include "Tests/Scripts/Common/FirebaseWrappers/WrapperTestEnvironment.h"

namespace Whitmoor::Tests {

class GameTestServer : public IEnvironmentServer {
public:
    GameTestServer();
    ~GameTestServer() override;

    // The program's instance; exists while its tests run.
    static GameTestServer& Get();

    Platform::Backend::BackendSettings Settings() const override;

    // One pass of the matchmaker, the presence and final-vote checks, as the loop thread makes it.
    void Tick();
    void Advance(std::chrono::seconds step) { _clock->Advance(step); }
    // Closes the network side for good, as a server that goes away: requests are refused and
    // listener sockets close. Only for a program's last test, since nothing reaches it after.
    void StopServing();
    // The server's own store, for writing as the server would and reading what it wrote.
    Server::Store::IDocumentStore& Store() { return _server->Store(); }

private:
    std::filesystem::path _folder;
    std::shared_ptr<Server::Game::ManualWallClock> _clock;
    std::unique_ptr<Server::Api::WhitmoorServer> _server;
    std::unique_ptr<Server::Game::GameModule> _game;
    std::uint16_t _port = 0;
};

}  // namespace Whitmoor::Tests
