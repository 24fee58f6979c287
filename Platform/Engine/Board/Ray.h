#pragma once
// A half-line from a point in a direction (unit length), as a tap becomes in the board's world.

#include <glm/glm.hpp>

namespace Whitmoor::Platform::Engine::Board {

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};

    glm::vec3 At(float distance) const { return origin + direction * distance; }
};

}  // namespace Whitmoor::Platform::Engine::Board
