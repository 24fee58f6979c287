#pragma once
// The rules for the collections the base services know. The game adds its own collections to the
// same policy with AccessPolicy::AddRule. "players" has no rule: nobody reads or writes it
// directly (profiles go through functions).
#include "Server/Access/AccessPolicy.h"

namespace Whitmoor::Server::Access {

class DefaultAccessRules {
public:
    static void AddTo(AccessPolicy& policy);
};

}  // namespace Whitmoor::Server::Access
