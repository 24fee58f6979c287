#pragma once
// An axis-aligned rectangle: `x`, `y` its lower-left corner in a Y-up space, or its top-left in
// pixel space; the users say which.

#include <glm/glm.hpp>

namespace Whitmoor::Platform::Engine {

struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    glm::vec2 Min() const { return {x, y}; }
    glm::vec2 Max() const { return {x + width, y + height}; }
    glm::vec2 Size() const { return {width, height}; }
    glm::vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(glm::vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    bool operator==(const Rect&) const = default;
};

}  // namespace Whitmoor::Platform::Engine
