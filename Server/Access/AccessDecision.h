#pragma once
// The answer of an access rule: allowed, or refused with a reason the client may see.
#include <string>

namespace Whitmoor::Server::Access {

struct AccessDecision {
    bool Allowed = false;
    std::string Reason;

    static AccessDecision Allow() { return {true, {}}; }
    static AccessDecision Deny(std::string reason = "Missing or insufficient permissions") {
        return {false, std::move(reason)};
    }
    explicit operator bool() const { return Allowed; }
};

}  // namespace Whitmoor::Server::Access
