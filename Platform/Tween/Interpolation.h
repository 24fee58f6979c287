#pragma once
// How tweens blend and snap the value types of their targets: floats and the GLM vectors here;
// other types (colours) bring their own Lerp and Snap, found by argument-dependent lookup.

#include <cmath>

#include <glm/glm.hpp>

namespace Whitmoor::Platform::Tween {

inline float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
inline float Snap(float v) {
    return std::round(v);
}
inline glm::vec2 Lerp(glm::vec2 a, glm::vec2 b, float t) {
    return a + (b - a) * t;
}
inline glm::vec2 Snap(glm::vec2 v) {
    return glm::round(v);
}
inline glm::vec3 Lerp(glm::vec3 a, glm::vec3 b, float t) {
    return a + (b - a) * t;
}
inline glm::vec3 Snap(glm::vec3 v) {
    return glm::round(v);
}

}  // namespace Whitmoor::Platform::Tween
