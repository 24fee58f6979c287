/*
 * Projects world points to viewport pixels and turns pixels back into world rays. Both directions
 * share the field of view, aspect and lens shift, so a change to one formula must be mirrored in
 * the other.
 */
#include "Platform/Engine/Board/Camera.h"

#include <cmath>

#include "Platform/Engine/Board/Transform.h"

namespace Whitmoor::Platform::Engine::Board {

void Camera::SetEulerAngles(glm::vec3 degrees) {
    _angles = degrees;
    _basis = Transform::Rotation(degrees);
}

glm::vec3 Camera::ToCameraSpace(glm::vec3 world) const {
    const glm::vec3 d = world - _position;
    // Dotting with each axis undoes the rotation without a matrix inverse, which relies on the
    // axes being perpendicular unit vectors.
    return {glm::dot(d, _basis[0]), glm::dot(d, _basis[1]), glm::dot(d, _basis[2])};
}

std::optional<glm::vec3> Camera::CameraToViewport(glm::vec3 c) const {
    // Also keeps the divisions by depth below away from zero and from mirrored points behind the
    // camera.
    if (c.z < NearPlane) {
        return std::nullopt;
    }
    const float halfHeight = std::tan(glm::radians(_fieldOfView) * 0.5f);
    const float ndcX = c.x / (c.z * halfHeight * Aspect()) + _lensShift.x;
    const float ndcY = c.y / (c.z * halfHeight) + _lensShift.y;
    // On a 1920 by 1080 viewport, an unshifted point straight ahead lands at (960, 540).
    return glm::vec3((ndcX + 1.0f) * 0.5f * _viewport.x, (1.0f - ndcY) * 0.5f * _viewport.y, c.z);
}

std::optional<glm::vec3> Camera::WorldToViewport(glm::vec3 world) const {
    return CameraToViewport(ToCameraSpace(world));
}

Ray Camera::ViewportPointToRay(glm::vec2 pixel) const {
    const float halfHeight = std::tan(glm::radians(_fieldOfView) * 0.5f);
    // A viewport with no size yields the centre instead of dividing by zero.
    const float ndcX = _viewport.x > 0.0f ? pixel.x / _viewport.x * 2.0f - 1.0f : 0.0f;
    const float ndcY = _viewport.y > 0.0f ? 1.0f - pixel.y / _viewport.y * 2.0f : 0.0f;
    const glm::vec3 local((ndcX - _lensShift.x) * halfHeight * Aspect(), (ndcY - _lensShift.y) * halfHeight,
                          1.0f);
    return Ray{_position, glm::normalize(_basis * local)};
}

}  // namespace Whitmoor::Platform::Engine::Board
