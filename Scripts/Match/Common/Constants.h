#pragma once
// Fixed values of the match scene: the token start position, light, fog, camera placements and
// animation durations, with the few pure functions that choose between them.
#include <vector>

#include <glm/vec3.hpp>
#include "Scripts/Common/Constants.h"
#include "Scripts/Match/Entities/PositionEntity.h"
#include "Scripts/Match/Entities/TileEntity.h"

namespace Whitmoor::Scripts::Match::Common {

class Constants {
public:
    // Where every token stands before its owner first places it; no board has a tile there.
    static constexpr Entities::PositionEntity TokenInitialPosition{-1, 3};

    static constexpr float LightDuration = 3.0f;
    static constexpr float LightAngleX = 45.0f;
    static constexpr float CameraMiddayAngleX = 50.0f;
    static constexpr float CameraNightAngleX = 20.0f;
    static constexpr float LightIntensityMidday = 1.5f;
    static constexpr float LightIntensityNight = 0.15f;
    static constexpr glm::vec3 FogPosition{0.0f, -2.75f, 3.0f};
    static constexpr glm::vec3 FogRotate{0.0f, 180.0f, 0.0f};
    static constexpr float MoveTokenDuration = 1.0f;
    static constexpr float MoveTokenDurationReplay = 0.25f;

    // Day camera positions by board extent (columns x rows).
    static constexpr glm::vec3 CameraPos4X3{-1.8f, 4.85f, -5.3f};
    static constexpr glm::vec3 CameraPos5X4{-0.4f, 6.0f, -5.2f};
    static constexpr glm::vec3 CameraPos6X3{0.22f, 6.45f, -6.7f};
    // The same on a tablet, whose wider view needs the camera further back.
    static constexpr glm::vec3 tabletCameraPos4X3{-1.5f, 6.0f, -6.3f};
    static constexpr glm::vec3 tabletCameraPos5X4{-0.4f, 7.3f, -6.2f};
    static constexpr glm::vec3 tabletCameraPos6X3{0.4f, 8.6f, -7.5f};

    // Replays move tokens faster.
    static float GetMoveTokenDuration(Scripts::Common::Constants::MatchType matchType);
    // The emotion chat is offered only in online matches, and only when asked for.
    static bool IsActiveEmoji(Scripts::Common::Constants::MatchType matchType, bool showEmoji);
    // Chooses the day camera by the board's largest X and Z; any extent other than the three board
    // sizes throws WhitmoorException "Invalid map size: maxPosX: {0}, maxPosZ: {1}".
    static glm::vec3 GetMiddayCameraPosition(const std::vector<Entities::TileEntity>& tiles, bool isTablet);
    // The night close-up of a token at the given world position.
    static glm::vec3 GetTokenCameraPosition(const glm::vec3& tokenWorldPosition);
    // Where the token of the seat with that order waits beside the board, in world units: the
    // initial position's, spread by seat so that the waiting tokens do not overlap.
    static glm::vec3 GetTokenInitialWorldPosition(int order);
};

}  // namespace Whitmoor::Scripts::Match::Common
