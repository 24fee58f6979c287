#pragma once
// Opens the "matches" collection of the shared test server to every client: these tests exercise
// the models, not the access rules. Add once, before the first match is written.
#include <memory>

#include "Server/Access/ICollectionRule.h"
#include "Tests/Scripts/Common/FirebaseWrappers/WrapperTestEnvironment.h"

namespace Whitmoor::Tests {

class OpenMatchesRule : public Server::Access::ICollectionRule {
public:
    Server::Access::AccessDecision CanRead(const Server::Access::ReadRequest&) const override {
        return Server::Access::AccessDecision::Allow();
    }
    Server::Access::AccessDecision CanWrite(const Server::Access::WriteRequest&) const override {
        return Server::Access::AccessDecision::Allow();
    }

    static void Install() {
        static const bool installed = [] {
            WrapperTestEnvironment::Get().Server().Server().Access().AddRule(
                "matches", std::make_shared<OpenMatchesRule>());
            return true;
        }();
        (void)installed;
    }
};

}  // namespace Whitmoor::Tests
