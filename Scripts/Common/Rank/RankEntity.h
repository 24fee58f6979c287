#pragma once
// One rank of one ladder as a lookup gives it: its id, its name and its picture. Made fresh by
// each lookup and owned by the caller.

#include <string>

#include "Platform/Engine/Render/Sprite.h"
#include "Scripts/Common/Constants.h"

namespace Whitmoor::Scripts::Common::Rank {

struct RankEntity {
    std::string Id;
    std::string Name;
    // Empty when the ladder has no picture by that name (or no picture library was given).
    Platform::Engine::Sprite Sprite;
    Constants::SideType Type = Constants::SideType::Detective;
};

}  // namespace Whitmoor::Scripts::Common::Rank
