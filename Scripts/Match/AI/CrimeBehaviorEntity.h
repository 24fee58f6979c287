#pragma once
// Jack's night decision: a crime tile, or no tile with IsForceSkip when none was available.
#include <optional>

#include "Scripts/Match/Entities/TileEntity.h"

namespace Whitmoor::Scripts::Match::AI {

struct CrimeBehaviorEntity {
    std::optional<Entities::TileEntity> TileEntity;
    bool IsForceSkip = false;
};

}  // namespace Whitmoor::Scripts::Match::AI
