#pragma once
// Published by the match controller at a fresh start: shows the match-found screen with the
// players and the local player's identity. Plain record, any thread.

#include <string>

#include "Scripts/Common/Constants.h"
#include "Scripts/Common/OrderedMap.h"
#include "Scripts/Match/Entities/MatchPlayerEntity.h"

namespace Whitmoor::Scripts::Match::MatchFound {

struct MatchFoundMessage {
    Scripts::Common::Constants::MatchType MatchType = Scripts::Common::Constants::MatchType::Rank;
    Scripts::Common::OrderedMap<std::string, Entities::MatchPlayerEntity> Players;
    std::string MyId;
};

}  // namespace Whitmoor::Scripts::Match::MatchFound
