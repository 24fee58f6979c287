#pragma once
// The board's perspective camera: a position and Euler angles (degrees; X tilts it down), a
// vertical field of view, a lens shift and a viewport in pixels (origin at the top left, Y down).
// Maps world points to the viewport and viewport points to rays. Main thread only.

#include <optional>

#include <glm/glm.hpp>

#include "Platform/Engine/Board/Ray.h"

namespace Whitmoor::Platform::Engine::Board {

class Camera {
public:
    static constexpr float DefaultFieldOfView = 60.0f;
    static constexpr float NearPlane = 0.05f;

    glm::vec3 Position() const { return _position; }
    void SetPosition(glm::vec3 position) { _position = position; }
    glm::vec3 EulerAngles() const { return _angles; }
    void SetEulerAngles(glm::vec3 degrees);
    // Vertical, in degrees.
    float FieldOfView() const { return _fieldOfView; }
    void SetFieldOfView(float degrees) { _fieldOfView = degrees; }
    // Moves the picture on the viewport without turning the camera, in halves of the viewport
    // (x to the right, y up): (1, 0) puts what the camera looks straight at on the right edge. Lets
    // a fixed camera centre the board in the part of the screen the UI leaves free.
    glm::vec2 LensShift() const { return _lensShift; }
    void SetLensShift(glm::vec2 shift) { _lensShift = shift; }

    glm::vec2 ViewportSize() const { return _viewport; }
    void SetViewportSize(glm::vec2 pixels) { _viewport = pixels; }
    float Aspect() const { return _viewport.y > 0.0f ? _viewport.x / _viewport.y : 1.0f; }

    glm::vec3 Forward() const { return _basis[2]; }
    glm::vec3 Up() const { return _basis[1]; }
    glm::vec3 Right() const { return _basis[0]; }

    // A world point in camera space: x right, y up, z the depth in front of the camera.
    glm::vec3 ToCameraSpace(glm::vec3 world) const;
    // Viewport pixel (x, y) and depth; nothing for a point not in front of the camera.
    std::optional<glm::vec3> WorldToViewport(glm::vec3 world) const;
    // The same for a camera-space point.
    std::optional<glm::vec3> CameraToViewport(glm::vec3 cameraSpace) const;
    // The ray from the camera through a viewport pixel.
    Ray ViewportPointToRay(glm::vec2 pixel) const;

private:
    glm::vec3 _position{0.0f, 5.0f, -5.0f};
    glm::vec3 _angles{0.0f};
    glm::mat3 _basis{1.0f};
    float _fieldOfView = DefaultFieldOfView;
    glm::vec2 _lensShift{0.0f};
    glm::vec2 _viewport{1920.0f, 1080.0f};
};

}  // namespace Whitmoor::Platform::Engine::Board
