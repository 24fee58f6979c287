#pragma once
// What the preparation controller needs of the match scene's controller: the four setters that
// hand over a match's essential data before the controller starts. Main thread.

#include <string>

#include "Scripts/Common/Constants.h"
#include "Scripts/Title/Common/Rules.h"

namespace Whitmoor::Scripts::Common::Controller {

class IMatchEssentialDataReceiver {
public:
    virtual ~IMatchEssentialDataReceiver() = default;
    virtual void SetOnlineMatchEssentialData(Constants::MatchType matchType, int numPlayers,
                                             const std::string& matchId, bool isReturned, bool showEmoji) = 0;
    virtual void SetSoloMatchEssentialData(int numPlayers, const std::string& difficulty,
                                           Title::Common::Rules::MapType mapType) = 0;
    virtual void SetReplayMatchEssentialData(const std::string& matchId, int numTotalSteps) = 0;
    virtual void SetTutorialData() = 0;
};

}  // namespace Whitmoor::Scripts::Common::Controller
