#pragma once
// The ranks of the detectives' and Jack's ladders: sixteen ids "0".."15" (compared as text), the
// same names on both, one picture per rank and ladder under Sprites/Common/Ranks. The backend
// computes points and promotions; this only names and pictures them. Main thread only (the
// pictures come from the engine's picture library).

#include <string>
#include <string_view>

#include "Scripts/Common/Constants.h"
#include "Scripts/Common/Rank/RankEntity.h"

namespace Whitmoor::Platform::Engine {
class SpriteLibrary;
}  // namespace Whitmoor::Platform::Engine

namespace Whitmoor::Scripts::Common::Rank {

class RankManager {
public:
    static constexpr const char* PictureFolder = "Sprites/Common/Ranks";
    static constexpr int NumRanks = 16;

    // Throws WhitmoorException "Invalid Rank ID: " + id for an id outside the table.
    static std::string GetRankName(std::string_view rankId);
    // "ranks-detective_" or "ranks-jack_" followed by the id; throws as GetRankName.
    static std::string GetPictureName(std::string_view rankId, Constants::SideType type);
    // The name and the picture (the library keeps each picture it loads). Without a library the
    // picture is empty. Throws as GetRankName.
    static RankEntity GetRankEntity(std::string_view rankId, Constants::SideType type,
                                    Platform::Engine::SpriteLibrary* sprites);
};

}  // namespace Whitmoor::Scripts::Common::Rank
