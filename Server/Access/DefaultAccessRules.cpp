/*
 * Registers rule objects under collection patterns on the policy passed in: one read-only rule for
 * five patterns, and a rule of its own for devices and for endedMatches.
 */
#include "Server/Access/DefaultAccessRules.h"

#include "Server/Access/DevicesRule.h"
#include "Server/Access/EndedMatchesRule.h"
#include "Server/Access/ReadOnlyRule.h"

namespace Whitmoor::Server::Access {

void DefaultAccessRules::AddTo(AccessPolicy& policy) {
    // Five patterns can share this instance because ReadOnlyRule holds no data.
    auto readOnly = std::make_shared<ReadOnlyRule>();
    policy.AddRule("news", readOnly);
    policy.AddRule("rankings", readOnly);
    policy.AddRule("recordSeasons", readOnly);
    policy.AddRule("recordSeasons/*/recordTypes", readOnly);
    policy.AddRule("recordSeasons/*/recordTypes/*/records", readOnly);
    policy.AddRule("devices", std::make_shared<DevicesRule>());
    policy.AddRule("endedMatches", std::make_shared<EndedMatchesRule>());
}

}  // namespace Whitmoor::Server::Access
