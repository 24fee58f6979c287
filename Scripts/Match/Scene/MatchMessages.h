#pragma once
// The messages the match scene publishes on the process-wide bus around a match's result: the
// scene has started (the result screens prepare for the type), and the result presentation has
// ended (the result flow takes over). Plain records, any thread.

#include <string>

#include "Scripts/Common/Constants.h"
#include "Scripts/Match/Entities/MatchEntity.h"

namespace Whitmoor::Scripts::Match::Scene {

struct MatchResultInitMessage {
    Scripts::Common::Constants::MatchType MatchType = Scripts::Common::Constants::MatchType::Solo;
};

struct MatchResultMessage {
    bool IsReplay = false;
    Entities::MatchEntity MatchEntity;
    std::string MyId;
};

}  // namespace Whitmoor::Scripts::Match::Scene
