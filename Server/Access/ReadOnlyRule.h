#pragma once
// Pages the server publishes ("news", "rankings", "recordSeasons"): every signed-in player reads
// and queries them; only the server writes them.
#include "Server/Access/ICollectionRule.h"

namespace Whitmoor::Server::Access {

class ReadOnlyRule : public ICollectionRule {
public:
    AccessDecision CanRead(const ReadRequest&) const override { return AccessDecision::Allow(); }
    AccessDecision CanQuery(const QueryRequest&) const override { return AccessDecision::Allow(); }
};

}  // namespace Whitmoor::Server::Access
