#pragma once
// "endedMatches"/{match id}: finished solo matches. A player writes a whole match only when they
// sit in it (a seat keyed by their id) and the stored one, if any, is also theirs; reads likewise.
#include "Server/Access/ICollectionRule.h"

namespace Whitmoor::Server::Access {

class EndedMatchesRule : public ICollectionRule {
public:
    AccessDecision CanRead(const ReadRequest& request) const override;
    AccessDecision CanWrite(const WriteRequest& request) const override;
};

}  // namespace Whitmoor::Server::Access
