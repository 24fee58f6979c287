#pragma once
// Shared bits of the API tests: the store kinds to run on, and a fixture with a fresh server.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Server/Core/ApiError.h"
#include "Tests/Server/Access/OpenRule.h"
#include "Tests/Server/Api/TestServer.h"

namespace Whitmoor::Tests {

// Every API suite runs on SQLite, and on PostgreSQL too when WHITMOOR_TEST_POSTGRES is set.
inline std::vector<std::string> StoreKinds() {
    return {"sqlite", "postgresql"};
}

class ApiFixture : public ::testing::TestWithParam<std::string> {
public:
    // "scratch" (any signed-in user reads and writes) and the functions echo, refuse and crash.
    static void AddTestServices(Server::Api::WhitmoorServer& server);

protected:
    void SetUp() override {
        if (GetParam() == "postgresql" && !TestBackend::PostgresAvailable()) {
            GTEST_SKIP() << "WHITMOOR_TEST_POSTGRES is not set";
        }
        _backend = std::make_unique<TestBackend>(GetParam());
        _server = std::make_unique<TestServer>(
            *_backend, [this](Server::Core::ServerConfig& config) { Adjust(config); },
            [](Server::Api::WhitmoorServer& server) { AddTestServices(server); });
    }
    void TearDown() override {
        _server.reset();
        _backend.reset();
    }
    virtual void Adjust(Server::Core::ServerConfig&) {}

    TestServer& Server() { return *_server; }
    TestHttpClient& Http() { return _server->Http(); }
    TestBackend& Backend() { return *_backend; }

private:
    std::unique_ptr<TestBackend> _backend;
    std::unique_ptr<TestServer> _server;
};

inline void ApiFixture::AddTestServices(Server::Api::WhitmoorServer& server) {
    server.Access().AddRule("scratch", std::make_shared<OpenRule>());
    server.Access().AddRule("scratch/*/sub", std::make_shared<OpenRule>());
    server.Functions().Register("echo", [](const Server::Core::FunctionCall& call) {
        return Json{{"caller", call.CallerId}, {"data", call.Data}};
    });
    server.Functions().Register("refuse", [](const Server::Core::FunctionCall&) -> Json {
        throw Server::Core::ApiError(Server::Core::ErrorStatus::FailedPrecondition, "The room is full");
    });
    server.Functions().Register("crash", [](const Server::Core::FunctionCall&) -> Json {
        throw std::runtime_error("secret internal detail");
    });
}

inline std::string StoreKindName(const ::testing::TestParamInfo<std::string>& info) {
    return info.param;
}

}  // namespace Whitmoor::Tests
