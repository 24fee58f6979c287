#pragma once
// The four messages a title screen publishes to start a match; the preparation controller turns
// each into a loaded match scene with its essential data. Plain records, any thread.

#include <string>

#include "Scripts/Common/Constants.h"
#include "Scripts/Title/Common/Rules.h"

namespace Whitmoor::Scripts::Common::Controller {

struct PrepareOnlineMatchMessage {
    std::string MatchId;
    Constants::MatchType MatchType = Constants::MatchType::Rank;
    int NumPlayer = 6;
    // True when the player re-enters a match already in progress.
    bool IsReturned = false;
    bool ShowEmoji = true;
};

struct PrepareSoloMatchMessage {
    std::string Difficulty = "Easy";
    int NumPlayers = 4;
    Title::Common::Rules::MapType MapType = Title::Common::Rules::MapType::Map4A;
};

struct PrepareReplayMatchMessage {
    std::string MatchId;
    int NumTotalSteps = 0;
};

struct PrepareTutorialMatchMessage {};

}  // namespace Whitmoor::Scripts::Common::Controller
