/*
 * Sets up the process-wide state of the wrapper tests before the first test and takes it down
 * after the last. A static initializer registers a gtest environment, whose SetUp captures the
 * log, starts a server, names the main-thread queue, signs a client in and points the wrappers at
 * it. Log lines and configuration answers wake the same waiter, so a waiting test can check its
 * condition again.
 */
#include "Tests/Scripts/Common/FirebaseWrappers/WrapperTestEnvironment.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>
#include <atomic>
#include <future>
#include <stdexcept>

#include "Scripts/Common/FirebaseWrappers/FirebaseAppConfigurator.h"
#include "Scripts/Common/FirebaseWrappers/FirebaseThreads.h"

namespace Whitmoor::Tests {

namespace {

class CaptureSink : public spdlog::sinks::base_sink<std::mutex> {
protected:
    // The payload is the bare message without time or level, and it is not null-terminated, so it
    // is copied by its length.
    void sink_it_(const spdlog::details::log_msg& message) override {
        WrapperTestEnvironment::Get().AddLogLine(std::string(message.payload.data(), message.payload.size()));
    }
    void flush_() override {}
};

class GlobalEnvironment : public ::testing::Environment {
public:
    void SetUp() override { WrapperTestEnvironment::Get().SetUp(); }
    void TearDown() override { WrapperTestEnvironment::Get().TearDown(); }
};

// Registered before main runs the tests.
[[maybe_unused]] auto* const Registered = ::testing::AddGlobalTestEnvironment(new GlobalEnvironment);

}  // namespace

WrapperTestEnvironment& WrapperTestEnvironment::Get() {
    // Built on first use, so a static initializer in another source file can call UseServer
    // whatever order the files are initialized in.
    static WrapperTestEnvironment environment;
    return environment;
}

void WrapperTestEnvironment::UseServer(ServerMaker make) {
    Get()._makeServer = std::move(make);
}

BackendTestServer& WrapperTestEnvironment::Server() {
    if (!_server) {
        throw std::logic_error("this test program runs on a server of its own, not the SDK test server");
    }
    return *_server;
}

Platform::Backend::BackendSettings WrapperTestEnvironment::ServerSettings() const {
    // SetUp creates one of the two servers, so this needs SetUp to have got that far.
    return _ownServer ? _ownServer->Settings() : _server->Settings();
}

void WrapperTestEnvironment::SetUp() {
    // Installed first, so that lines logged while the server starts and the client signs in are
    // captured too.
    spdlog::default_logger()->sinks().push_back(std::make_shared<CaptureSink>());
    if (_makeServer) {
        _ownServer = _makeServer();
    } else {
        _server = std::make_unique<BackendTestServer>();
    }
    Scripts::Common::FirebaseWrappers::FirebaseThreads::SetMainThread(&_mainThread);
    _client = std::make_shared<Platform::Backend::BackendClient>(
        ServerSettings(), std::make_shared<Platform::Backend::MemoryCredentialStore>());
    // Signed in and configured, as the start-up sequence leaves the client.
    std::promise<void> signedIn;
    _client->SignInAnonymously(
        [&](Platform::Backend::BackendResult<Platform::Backend::BackendUserPtr>) { signedIn.set_value(); });
    // The callback refers to the local promise, so this must wait for it. The wait does not drain
    // the main-thread queue.
    signedIn.get_future().wait();
    if (!UseClient(_client)) {
        throw std::runtime_error("the wrapper tests' server could not be configured");
    }
}

bool WrapperTestEnvironment::UseClient(const std::shared_ptr<Platform::Backend::BackendClient>& client) {
    using Scripts::Common::FirebaseWrappers::FirebaseAppConfigurator;
    Platform::Backend::BackendClient::SetDefault(client);
    // The configurator keeps the first client it was configured with; forget it to take this one.
    FirebaseAppConfigurator::ResetInstanceForTests();
    // Shared with the callback, so an answer that comes after WaitUntil has given up does not
    // write to a dead local.
    auto answer = std::make_shared<std::atomic<int>>(0);  // 0 waiting, 1 configured, 2 failed
    auto reset = FirebaseAppConfigurator::Instance().Reset().Subscribe([answer, this](const bool& ok) {
        *answer = ok ? 1 : 2;
        _waiter.Notify();
    });
    // An answer of 2 ends the wait but fails the second condition; the last one confirms that the
    // database in use belongs to this client.
    return WaitUntil([&] { return answer->load() != 0; }) && answer->load() == 1 &&
           FirebaseAppConfigurator::Instance().Firestore() == client;
}

void WrapperTestEnvironment::TearDown() {
    // The wrappers let go of the client first, then the environment does, and the servers go after
    // that.
    Platform::Backend::BackendClient::SetDefault(nullptr);
    Scripts::Common::FirebaseWrappers::FirebaseAppConfigurator::ResetInstanceForTests();
    _client.reset();
    _server.reset();
    _ownServer.reset();
    Scripts::Common::FirebaseWrappers::FirebaseThreads::SetMainThread(nullptr);
}

bool WrapperTestEnvironment::Logged(const std::string& text) const {
    std::lock_guard lock(_logMutex);
    for (const auto& line : _log) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

bool WrapperTestEnvironment::WaitForLog(const std::string& text) {
    return WaitUntil([&] { return Logged(text); });
}

void WrapperTestEnvironment::AddLogLine(std::string line) {
    {
        std::lock_guard lock(_logMutex);
        _log.push_back(std::move(line));
    }
    // Notifies outside the lock, because the woken test calls Logged, which takes it.
    _waiter.Notify();
}

}  // namespace Whitmoor::Tests
