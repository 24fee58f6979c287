#pragma once
// 2D affine transforms as 3x3 matrices (GLM, column-major): how a node's local rectangle maps into
// canvas space, and back for hit tests.

#include <glm/glm.hpp>

namespace Whitmoor::Platform::Engine::Affine2D {

inline glm::mat3 Translate(glm::vec2 offset) {
    glm::mat3 m(1.0f);
    m[2] = glm::vec3(offset, 1.0f);
    return m;
}

inline glm::mat3 Scale(glm::vec2 factor) {
    glm::mat3 m(1.0f);
    m[0][0] = factor.x;
    m[1][1] = factor.y;
    return m;
}

// Counter-clockwise in a Y-up space, in degrees.
inline glm::mat3 Rotate(float degrees) {
    const float radians = glm::radians(degrees);
    const float c = glm::cos(radians);
    const float s = glm::sin(radians);
    glm::mat3 m(1.0f);
    m[0] = glm::vec3(c, s, 0.0f);
    m[1] = glm::vec3(-s, c, 0.0f);
    return m;
}

inline glm::vec2 Apply(const glm::mat3& m, glm::vec2 point) {
    const glm::vec3 p = m * glm::vec3(point, 1.0f);
    return {p.x, p.y};
}

}  // namespace Whitmoor::Platform::Engine::Affine2D
