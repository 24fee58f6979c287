#pragma once
// Who may read, write and query the documents of one collection. Every answer not overridden is
// a refusal, so a rule grants only what it spells out.
#include "Server/Access/AccessDecision.h"
#include "Server/Access/AccessRequest.h"

namespace Whitmoor::Server::Access {

class ICollectionRule {
public:
    virtual ~ICollectionRule() = default;
    virtual AccessDecision CanRead(const ReadRequest&) const { return AccessDecision::Deny(); }
    virtual AccessDecision CanWrite(const WriteRequest&) const { return AccessDecision::Deny(); }
    virtual AccessDecision CanQuery(const QueryRequest&) const { return AccessDecision::Deny(); }
};

}  // namespace Whitmoor::Server::Access
