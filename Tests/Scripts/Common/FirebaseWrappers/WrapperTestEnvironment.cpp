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
    static WrapperTestEnvironment environment;
    return environment;
}

void WrapperTestEnvironment::SetUp() {
    spdlog::default_logger()->sinks().push_back(std::make_shared<CaptureSink>());
    _server = std::make_unique<BackendTestServer>();
    Scripts::Common::FirebaseWrappers::FirebaseThreads::SetMainThread(&_mainThread);
    _client = std::make_shared<Platform::Backend::BackendClient>(
        _server->Settings(), std::make_shared<Platform::Backend::MemoryCredentialStore>());
    Platform::Backend::BackendClient::SetDefault(_client);
    // Signed in and configured, as the start-up sequence leaves the client.
    std::promise<void> signedIn;
    _client->SignInAnonymously(
        [&](Platform::Backend::BackendResult<Platform::Backend::BackendUserPtr>) { signedIn.set_value(); });
    signedIn.get_future().wait();
    std::atomic<bool> configured{false};
    auto reset = Scripts::Common::FirebaseWrappers::FirebaseAppConfigurator::Instance().Reset().Subscribe(
        [&](const bool& ok) {
            configured = ok;
            _waiter.Notify();
        });
    if (!WaitUntil([&] { return configured.load(); })) {
        throw std::runtime_error("the wrapper tests' server could not be configured");
    }
}

void WrapperTestEnvironment::TearDown() {
    Platform::Backend::BackendClient::SetDefault(nullptr);
    Scripts::Common::FirebaseWrappers::FirebaseAppConfigurator::ResetInstanceForTests();
    _client.reset();
    _server.reset();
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
    _waiter.Notify();
}

}  // namespace Whitmoor::Tests
