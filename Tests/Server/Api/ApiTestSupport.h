#pragma once
// Shared bits of the API tests: the store kinds to run on, and a fixture with a fresh server.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Server/Api/ListenHub.h"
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
            [this](Server::Api::WhitmoorServer& server) { Prepare(server); });
    }
    void TearDown() override {
        _server.reset();
        _backend.reset();
    }
    virtual void Adjust(Server::Core::ServerConfig&) {}
    // Functions and rules added before the server starts.
    virtual void Prepare(Server::Api::WhitmoorServer& server) { AddTestServices(server); }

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

// Writes 64 KiB versions of "scratch/big" one by one, each read at once by steady, until the
// server has dropped a slow reader or most versions are written; the number written. Fails the
// test when steady misses a version.
inline int WriteUntilASlowReaderIsDropped(TestServer& server, const SignedInUser& writer,
                                          TestListenClient& steady, int most) {
    const std::string payload(64 * 1024, 'p');
    auto& hub = server.Server().Hub();
    int written = 0;
    while (hub.SlowReaderDrops() == 0 && written < most) {
        auto response =
            server.Http().SendJson("PUT", "/v1/documents/scratch/big",
                                   {{"data", {{"n", ++written}, {"payload", payload}}}}, writer.Token);
        EXPECT_EQ(response.Status, 200) << response.Text;
        auto snapshot = steady.NextOp("snapshot");
        if (!snapshot || (*snapshot)["version"] != written) {
            ADD_FAILURE() << "a reader that keeps up gets every version: none or another at " << written;
            break;
        }
    }
    return written;
}

inline std::string StoreKindName(const ::testing::TestParamInfo<std::string>& info) {
    return info.param;
}

}  // namespace Whitmoor::Tests
