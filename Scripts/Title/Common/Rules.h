#pragma once
// Player-count and map tables, and the option lists the room and solo set-ups offer.
#include <string>
#include <vector>

namespace Whitmoor::Scripts::Title::Common {

class Rules {
public:
    enum class NumPlayersType { Players4 = 4, Players5 = 5, Players6 = 6 };
    enum class MapType { Map4A = 0, Map5A = 1, Map6A = 2, Map6B = 3, Map6C = 4, Map6D = 5, Map6E = 6, Map6F = 7 };

    // "6", "5", "4".
    static std::vector<std::string> GetNumPlayersOptions();
    // The stored map strings for a player count; any count but 4, 5 or 6 throws
    // "playerNum must be 6 or 5 or 4. playerNum: {0}".
    static std::vector<std::string> GetMapOptions(int playerNum);
    // "15", "60": seconds for one provisional vote in a room match.
    static std::vector<std::string> GetProvisionalVoteTimeOptions();
};

}  // namespace Whitmoor::Scripts::Title::Common
