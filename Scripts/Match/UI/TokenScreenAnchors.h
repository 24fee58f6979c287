#pragma once
// Where a token's heads-up anchors are on the canvas this frame, as the scene's camera projects
// them; the match view places vote buttons and portraits with it and needs nothing of the board.

#include <glm/glm.hpp>

namespace Whitmoor::Scripts::Match::UI {

struct TokenScreenAnchors {
    // The token's board row (its position's Z).
    int PosZ = 0;
    // Canvas points (1920 x 1080, Y up) of the top, middle and bottom anchors above the token.
    glm::vec2 Top{0.0f};
    glm::vec2 Middle{0.0f};
    glm::vec2 Bottom{0.0f};
};

}  // namespace Whitmoor::Scripts::Match::UI
