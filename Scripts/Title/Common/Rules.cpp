/*
 * Serves fixed lists of option strings and keeps no state; the map list depends on the player
 * count passed in.
 */
#include "Scripts/Title/Common/Rules.h"

#include <fmt/format.h>

#include "Scripts/Common/WhitmoorException.h"

namespace Whitmoor::Scripts::Title::Common {

std::vector<std::string> Rules::GetNumPlayersOptions() { return {"6", "5", "4"}; }

std::vector<std::string> Rules::GetMapOptions(int playerNum) {
    switch (playerNum) {
        // Four and five players have one map each, so only a count of 6 gives a real choice.
        case 4:
            return {"4A"};
        case 5:
            return {"5A"};
        case 6:
            return {"6A", "6B", "6C", "6D", "6E", "6F"};
        default:
            throw Scripts::Common::WhitmoorException(
                fmt::format("playerNum must be 6 or 5 or 4. playerNum: {0}", playerNum));
    }
}

std::vector<std::string> Rules::GetProvisionalVoteTimeOptions() { return {"15", "60"}; }

}  // namespace Whitmoor::Scripts::Title::Common
