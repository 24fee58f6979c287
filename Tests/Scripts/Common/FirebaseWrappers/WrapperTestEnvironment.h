#pragma once
// One real server and one default backend client for the whole wrapper test program (the
// wrappers are process-wide), a main-thread queue the test thread drains while it waits, and a
// capture of the log. Tests keep apart by naming their own documents.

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

class WrapperTestEnvironment {
public:
    static WrapperTestEnvironment& Get();

    BackendTestServer& Server() { return *_server; }
    const std::shared_ptr<Platform::Backend::BackendClient>& Client() { return _client; }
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
    std::unique_ptr<BackendTestServer> _server;
    std::shared_ptr<Platform::Backend::BackendClient> _client;
    TestWaiter _waiter;
    Platform::Rx::ManualClock _clock;
    SignalingScheduler _mainThread{_clock, _waiter};
    mutable std::mutex _logMutex;
    std::vector<std::string> _log;
};

}  // namespace Whitmoor::Tests
