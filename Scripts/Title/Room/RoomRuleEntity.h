#pragma once
// The rules a room's creator chooses: the number of players, the map ("6A"...) and the seconds of
// each provisional vote.

#include <string>

namespace Whitmoor::Scripts::Title::Room {

struct RoomRuleEntity {
    int NumPlayer = 6;
    std::string MapType;
    int TimeLimitProvisionalVote = 15;
};

}  // namespace Whitmoor::Scripts::Title::Room
