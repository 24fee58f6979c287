#pragma once
// The names of the navigation events: the title and match screens switch their visible views by
// sending one of these to their scene's navigation graph.

namespace Whitmoor::Scripts::Common::Shell {

struct NodyGameEvents {
    static constexpr const char* TitleStartCompleteLoading = "TitleStartCompleteLoading";
    static constexpr const char* TitleHomeOpenMenu = "TitleHomeOpenMenu";
    static constexpr const char* TitleTabHome = "TitleTabHome";
    static constexpr const char* TitleTabRoom = "TitleTabRoom";
    static constexpr const char* TitleTabSolo = "TitleTabSolo";
    static constexpr const char* TitleOpenNews = "TitleOpenNews";
    static constexpr const char* TitleHomeStartOnline = "TitleHomeStartOnline";
    static constexpr const char* RoomStartSearching = "RoomStartSearching";
    static constexpr const char* RoomSearchingBack = "RoomSearchingBack";
    static constexpr const char* MatchStartMatch = "MatchStartMatch";
    static constexpr const char* MatchResult = "MatchResult";
    static constexpr const char* MatchResultStartMatchMaking = "MatchResultStartMatchMaking";
    static constexpr const char* MatchResultRoom = "MatchResultRoom";
};

}  // namespace Whitmoor::Scripts::Common::Shell
