#pragma once
// An access rule that allows every read, write and query, for tests that exercise the server or
// the client SDK rather than the access rules. Stateless; any thread.
#include "Server/Access/ICollectionRule.h"

namespace Whitmoor::Tests {

class OpenRule : public Server::Access::ICollectionRule {
public:
    Server::Access::AccessDecision CanRead(const Server::Access::ReadRequest&) const override {
        return Server::Access::AccessDecision::Allow();
    }
    Server::Access::AccessDecision CanWrite(const Server::Access::WriteRequest&) const override {
        return Server::Access::AccessDecision::Allow();
    }
    Server::Access::AccessDecision CanQuery(const Server::Access::QueryRequest&) const override {
        return Server::Access::AccessDecision::Allow();
    }
};

}  // namespace Whitmoor::Tests
