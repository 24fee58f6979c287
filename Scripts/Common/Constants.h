#pragma once
// The game's enumerations and season constant, shared by every area. Static data only.

namespace Whitmoor::Scripts::Common {

class Constants {
public:
    enum class MatchType { Rank = 0, Room = 1, Solo = 2, Tutorial = 3, Replay = 4 };
    enum class MatchPhase { Midday = 0, Night = 1, ProvisionalVote = 2, FinalVote = 3, Result = 4 };
    enum class IdentityType { Detective = 0, Jack = 1, Maniacs = 2 };
    enum class SideType { Detective = 0, Jack = 1 };
    enum class Platform { IOS = 0, Android = 1 };

    // The ranking season sent with tickets, rooms and home requests; nothing changes it.
    static constexpr int CurrentSeason = 0;

    // Rank and Room are the online match types.
    static constexpr bool IsOnlineMatchType(MatchType matchType) { return static_cast<int>(matchType) < 2; }
};

}  // namespace Whitmoor::Scripts::Common
