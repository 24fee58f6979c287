#pragma once
// A signed-in anonymous user as callers see it: the id only (the token stays in the session).
// One object per sign-in, shared, so "the same user" can be told by identity.

#include <memory>
#include <string>

namespace Whitmoor::Platform::Backend {

struct BackendUser {
    std::string UserId;
};

using BackendUserPtr = std::shared_ptr<const BackendUser>;

}  // namespace Whitmoor::Platform::Backend
