#pragma once
// A fresh server for each hostile test, on each store kind: the API tests' services and rules
// plus "owned"/{id}, a collection whose documents only their "owner" reads or updates (as the
// game's match documents are read only by their participants), and a hook to tune the config.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "Server/Access/ICollectionRule.h"
#include "Tests/Server/Api/ApiTestSupport.h"

namespace Whitmoor::Tests {

class OwnedRule : public Server::Access::ICollectionRule {
public:
    static bool Owns(const Json& data, const std::string& callerId) {
        return data.is_object() && data.value("owner", "") == callerId;
    }
    Server::Access::AccessDecision CanRead(const Server::Access::ReadRequest& request) const override {
        return request.Current.Exists && Owns(request.Current.Data, request.CallerId)
                   ? Server::Access::AccessDecision::Allow()
                   : Server::Access::AccessDecision::Deny();
    }
    Server::Access::AccessDecision CanWrite(const Server::Access::WriteRequest& request) const override {
        const bool ownsCurrent = !request.Current.Exists || Owns(request.Current.Data, request.CallerId);
        return ownsCurrent && Owns(request.NewData, request.CallerId)
                   ? Server::Access::AccessDecision::Allow()
                   : Server::Access::AccessDecision::Deny("Only the owner writes this document");
    }
};

class HostileFixture : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (GetParam() == "postgresql" && !TestBackend::PostgresAvailable()) {
            GTEST_SKIP() << "WHITMOOR_TEST_POSTGRES is not set";
        }
        _backend = std::make_unique<TestBackend>(GetParam());
        _server = std::make_unique<TestServer>(
            *_backend, [this](Server::Core::ServerConfig& config) { Adjust(config); },
            [](Server::Api::WhitmoorServer& server) {
                ApiFixture::AddTestServices(server);
                server.Access().AddRule("owned", std::make_shared<OwnedRule>());
            });
    }
    void TearDown() override {
        _server.reset();
        _backend.reset();
    }
    virtual void Adjust(Server::Core::ServerConfig&) {}

    TestServer& Server() { return *_server; }
    TestHttpClient& Http() { return _server->Http(); }
    Server::Store::IDocumentStore& Store() { return _server->Server().Store(); }

private:
    std::unique_ptr<TestBackend> _backend;
    std::unique_ptr<TestServer> _server;
};

}  // namespace Whitmoor::Tests
