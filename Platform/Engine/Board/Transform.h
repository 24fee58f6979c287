#pragma once
// Where a board object stands: a position, Euler angles in degrees and a scale. The board's world
// has X to the right, Y up and Z away from the viewer; angles turn about Z first, then X, then Y,
// and a positive turn about X tips an object's forward (+Z) down, as a camera tilts to look at
// the board.

#include <glm/glm.hpp>

namespace Whitmoor::Platform::Engine::Board {

struct Transform {
    glm::vec3 position{0.0f};
    glm::vec3 rotation{0.0f};
    glm::vec3 scale{1.0f};

    // Local to world.
    glm::mat4 Matrix() const;

    // The rotation of Euler angles (degrees) as a matrix.
    static glm::mat3 Rotation(glm::vec3 eulerDegrees);
};

}  // namespace Whitmoor::Platform::Engine::Board
