#pragma once
// One real server and one default backend client for the whole wrapper test program (the
// wrappers are process-wide), a main-thread queue the test thread drains while it waits, and a
// capture of the log. Tests keep apart by naming their own documents. A program may bring a
// server of its own instead (the match tests play on one with the game's logic), and may point the
// process's wrappers at another signed-in client for a while, to act as another player.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Backend/BackendClient.h"
#include "Platform/Backend/MemoryCredentialStore.h"
#include "Platform/Rx/ManualClock.h"
#include "Tests/Platform/Backend/BackendTestServer.h"
#include "Tests/Platform/Backend/TestWaiter.h"

namespace Whitmoor::Tests {

// A server a test program runs in place of the SDK test server; made before the program's first
// sign-in and destroyed after its last test.
class IEnvironmentServer {
public:
    virtual ~IEnvironmentServer() = default;
    virtual Platform::Backend::BackendSettings Settings() const = 0;
};

class WrapperTestEnvironment {
public:
    using ServerMaker = std::function<std::unique_ptr<IEnvironmentServer>()>;

    static WrapperTestEnvironment& Get();
    // Chooses the program's own server; call before the tests start (from a static initializer).
    static void UseServer(ServerMaker make);

    // The SDK test server; fails when the program runs on a server of its own.
    BackendTestServer& Server();
    // Settings that reach whichever server the program runs on.
    Platform::Backend::BackendSettings ServerSettings() const;
    // The program's default client, signed in and configured.
    const std::shared_ptr<Platform::Backend::BackendClient>& Client() { return _client; }
    // Points the wrappers (the default client and the configured document database) at a signed-in
    // client; false when it could not be configured. Listeners keep the client they started on.
    bool UseClient(const std::shared_ptr<Platform::Backend::BackendClient>& client);
    TestWaiter& Waiter() { return _waiter; }
    SignalingScheduler& MainThread() { return _mainThread; }
    // Waits, draining the main-thread queue on this thread.
    bool WaitUntil(const std::function<bool()>& condition) { return _mainThread.WaitUntil(condition); }

    // Log lines (messages only) written since the program started.
    bool Logged(const std::string& text) const;
    bool WaitForLog(const std::string& text);
    void AddLogLine(std::string line);

    void SetUp();
    void TearDown();

private:
    ServerMaker _makeServer;
    std::unique_ptr<IEnvironmentServer> _ownServer;
    std::unique_ptr<BackendTestServer> _server;
    std::shared_ptr<Platform::Backend::BackendClient> _client;
    TestWaiter _waiter;
    Platform::Rx::ManualClock _clock;
    SignalingScheduler _mainThread{_clock, _waiter};
    mutable std::mutex _logMutex;
    std::vector<std::string> _log;
};

}  // namespace Whitmoor::Tests
