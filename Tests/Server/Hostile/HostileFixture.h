#pragma once
// A fresh server for each hostile test, on each store kind: the API tests' services and rules
// plus "owned"/{id}, a collection whose documents only their "owner" reads or updates (as the
// game's match documents are read only by their participants), the function "slow" that holds a
// worker, and a hook to tune the config.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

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

class HostileFixture : public ApiFixture {
protected:
    void Prepare(Server::Api::WhitmoorServer& server) override {
        AddTestServices(server);
        server.Access().AddRule("owned", std::make_shared<OwnedRule>());
        // Holds a worker for data.millis milliseconds.
        server.Functions().Register("slow", [](const Server::Core::FunctionCall& call) {
            std::this_thread::sleep_for(std::chrono::milliseconds(call.Data.value("millis", 0)));
            return Json::object();
        });
    }

    Server::Store::IDocumentStore& Store() { return Server().Server().Store(); }
};

}  // namespace Whitmoor::Tests
