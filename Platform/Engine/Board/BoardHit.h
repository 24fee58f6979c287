#pragma once
// What a ray cast found: the nearest object, its tag, where the ray met it and how far along.

#include <memory>
#include <string>

#include <glm/glm.hpp>

namespace Whitmoor::Platform::Engine::Board {

class BoardObject;

struct BoardHit {
    std::shared_ptr<BoardObject> object;
    std::string tag;
    glm::vec3 point{0.0f};
    float distance = 0.0f;
};

}  // namespace Whitmoor::Platform::Engine::Board
