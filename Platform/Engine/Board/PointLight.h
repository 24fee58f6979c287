#pragma once
// A light that shines from a point and fades to nothing at its range (a lamp, a token's glow).
// It can follow a board object, at an offset in that object's space. Main thread only.

#include <memory>

#include <glm/glm.hpp>

namespace Whitmoor::Platform::Engine::Board {

class BoardObject;

struct PointLight {
    glm::vec3 position{0.0f};
    glm::vec3 color{1.0f};
    float intensity = 1.0f;
    float range = 2.0f;
    bool enabled = true;
    // When set (and alive), the light sits at `position` in this object's space.
    std::weak_ptr<const BoardObject> follow;
};

}  // namespace Whitmoor::Platform::Engine::Board
