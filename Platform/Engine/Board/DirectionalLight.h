#pragma once
// The scene's sun or moon: parallel light from Euler angles (degrees; X tilts it down onto the
// board), with a colour and an intensity that scale how brightly it lights every face.

#include <glm/glm.hpp>

#include "Platform/Engine/Board/Transform.h"

namespace Whitmoor::Platform::Engine::Board {

struct DirectionalLight {
    glm::vec3 angles{45.0f, -30.0f, 0.0f};
    glm::vec3 color{1.0f, 0.96f, 0.88f};
    float intensity = 1.0f;

    // The way the light travels.
    glm::vec3 Direction() const { return Transform::Rotation(angles) * glm::vec3(0.0f, 0.0f, 1.0f); }
};

}  // namespace Whitmoor::Platform::Engine::Board
