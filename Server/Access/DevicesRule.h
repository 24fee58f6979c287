#pragma once
// "devices"/{device id}: push registrations. A player writes only a record whose "playerId" is
// their own (never taking over another player's record), updates only its "locale", and reads
// only their own records.
#include "Server/Access/ICollectionRule.h"

namespace Whitmoor::Server::Access {

class DevicesRule : public ICollectionRule {
public:
    AccessDecision CanRead(const ReadRequest& request) const override;
    AccessDecision CanWrite(const WriteRequest& request) const override;
};

}  // namespace Whitmoor::Server::Access
