#pragma once
// A fresh store for one test (a temporary folder, and a PostgreSQL schema of its own when the
// test runs on PostgreSQL) and a real server on an ephemeral loopback port in this process.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Server/Api/WhitmoorServer.h"
#include "Server/Core/ServerConfig.h"
#include "Tests/Server/Api/TestClient.h"

namespace Whitmoor::Tests {

struct SignedInUser {
    std::string UserId;
    std::string Token;
};

class TestBackend {
public:
    // kind: "sqlite" or "postgresql" (WHITMOOR_TEST_POSTGRES names the database).
    explicit TestBackend(const std::string& kind = "sqlite");
    ~TestBackend();
    TestBackend(const TestBackend&) = delete;
    TestBackend& operator=(const TestBackend&) = delete;

    static bool PostgresAvailable();
    const std::string& Kind() const { return _kind; }
    std::string StoreUrl() const;
    const std::filesystem::path& Folder() const { return _folder; }

private:
    std::string _kind;
    std::filesystem::path _folder;
    std::string _postgresBase;
    std::string _schema;
};

class TestServer {
public:
    // adjust changes the config; prepare adds functions and rules before the server starts.
    explicit TestServer(const TestBackend& backend,
                        const std::function<void(Server::Core::ServerConfig&)>& adjust = {},
                        const std::function<void(Server::Api::WhitmoorServer&)>& prepare = {},
                        const std::string& instanceName = "a");
    ~TestServer();

    std::uint16_t Port() const { return _port; }
    Server::Api::WhitmoorServer& Server() { return *_server; }
    TestHttpClient& Http() { return *_http; }
    SignedInUser SignIn();
    std::unique_ptr<TestListenClient> Listener(const SignedInUser& user, int receiveBufferBytes = 0);

private:
    std::unique_ptr<Server::Api::WhitmoorServer> _server;
    std::unique_ptr<TestHttpClient> _http;
    std::uint16_t _port = 0;
};

}  // namespace Whitmoor::Tests
