/*
 * Selects timing, camera and token placement for the match scene from the constants in the header
 * and the caller's arguments. The functions keep no state and do not call one another, so they can
 * be used in any order.
 */
#include "Scripts/Match/Common/Constants.h"

#include <algorithm>

#include <fmt/format.h>

#include "Scripts/Common/WhitmoorException.h"

namespace Whitmoor::Scripts::Match::Common {

using MatchType = Scripts::Common::Constants::MatchType;

float Constants::GetMoveTokenDuration(MatchType matchType) {
    return matchType == MatchType::Replay ? MoveTokenDurationReplay : MoveTokenDuration;
}

bool Constants::IsActiveEmoji(MatchType matchType, bool showEmoji) {
    return showEmoji && Scripts::Common::Constants::IsOnlineMatchType(matchType);
}

glm::vec3 Constants::GetMiddayCameraPosition(const std::vector<Entities::TileEntity>& tiles, bool isTablet) {
    // An empty board has no extent; it reads as 0 x 0 and fails like any other unknown size.
    int maxPosX = 0;
    int maxPosZ = 0;
    if (!tiles.empty()) {
        maxPosX = tiles.front().Position.X;
        maxPosZ = tiles.front().Position.Z;
        for (const auto& tile : tiles) {
            maxPosX = std::max(maxPosX, tile.Position.X);
            maxPosZ = std::max(maxPosZ, tile.Position.Z);
        }
    }
    // Positions count from zero, so the largest X of 3 and largest Z of 2 mean 4 columns by 3
    // rows. Both must match exactly, since there is no nearest-size fallback.
    if (maxPosX == 3 && maxPosZ == 2) {
        return isTablet ? tabletCameraPos4X3 : CameraPos4X3;
    }
    if (maxPosX == 4 && maxPosZ == 3) {
        return isTablet ? tabletCameraPos5X4 : CameraPos5X4;
    }
    if (maxPosX == 5 && maxPosZ == 2) {
        return isTablet ? tabletCameraPos6X3 : CameraPos6X3;
    }
    throw Scripts::Common::WhitmoorException(
        fmt::format("Invalid map size: maxPosX: {0}, maxPosZ: {1}", maxPosX, maxPosZ));
}

glm::vec3 Constants::GetTokenCameraPosition(const glm::vec3& tokenWorldPosition) {
    return {tokenWorldPosition.x, tokenWorldPosition.y + 0.9f, tokenWorldPosition.z - 1.25f};
}

// X grows by a third of a unit per order while Z cycles through -0.5, 0 and 0.5. Order 0 lands at
// x - 1, z - 0.5 and order 5 at x + 2/3, z + 0.5. Orders 0 and 3 share a Z but stand one unit
// apart in X.
glm::vec3 Constants::GetTokenInitialWorldPosition(int order) {
    const glm::vec3 base = TokenInitialPosition.GetWorldPosition();
    return {base.x + static_cast<float>(order - 3) / 3.0f, base.y,
            base.z + static_cast<float>((order % 3) - 1) * 0.5f};
}

}  // namespace Whitmoor::Scripts::Match::Common
