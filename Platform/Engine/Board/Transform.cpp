/*
 * Builds a local-to-world matrix by composing three axis rotations, then adding scale and
 * position; the points it transforms are column vectors.
 */
#include "Platform/Engine/Board/Transform.h"

#include <cmath>

namespace Whitmoor::Platform::Engine::Board {

namespace {

// At 90 degrees +Z lands on (0, -1, 0), the downward tip.
glm::mat3 AboutX(float radians) {
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    // Columns: the images of the X, Y and Z axes.
    return glm::mat3(glm::vec3(1, 0, 0), glm::vec3(0, c, s), glm::vec3(0, -s, c));
}

glm::mat3 AboutY(float radians) {
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return glm::mat3(glm::vec3(c, 0, -s), glm::vec3(0, 1, 0), glm::vec3(s, 0, c));
}

glm::mat3 AboutZ(float radians) {
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return glm::mat3(glm::vec3(c, s, 0), glm::vec3(-s, c, 0), glm::vec3(0, 0, 1));
}

}  // namespace

glm::mat3 Transform::Rotation(glm::vec3 eulerDegrees) {
    const glm::vec3 r = glm::radians(eulerDegrees);
    // The rightmost factor acts first, so the order here is what makes Z turn before X and X
    // before Y.
    return AboutY(r.y) * AboutX(r.x) * AboutZ(r.z);
}

glm::mat4 Transform::Matrix() const {
    const glm::mat3 r = Rotation(rotation);
    glm::mat4 m(1.0f);
    // Scaling the columns stretches along the object's own axes before it is turned.
    m[0] = glm::vec4(r[0] * scale.x, 0.0f);
    m[1] = glm::vec4(r[1] * scale.y, 0.0f);
    m[2] = glm::vec4(r[2] * scale.z, 0.0f);
    m[3] = glm::vec4(position, 1.0f);
    return m;
}

}  // namespace Whitmoor::Platform::Engine::Board
