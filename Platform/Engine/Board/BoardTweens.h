#pragma once
// Tweens of board objects, lights and the camera, to place in sequences: moves, turns, scales,
// jumps, falls, flips, hops and floats. They hold what they move weakly: an object dropped from
// the board mid-tween is simply no longer moved. Main thread only.

#include <memory>

#include <glm/glm.hpp>

#include "Platform/Tween/JumpTween.h"
#include "Platform/Tween/Sequence.h"
#include "Platform/Tween/TweenRunner.h"
#include "Platform/Tween/ValueTween.h"

namespace Whitmoor::Platform::Engine::Board {

class BoardObject;
class BoardScene;
struct PointLight;

namespace Tweens {

using FloatTween = Tween::ValueTween<float>;
using Vector3Tween = Tween::ValueTween<glm::vec3>;
using JumpTween = Tween::JumpTween<glm::vec3>;
using Vector2Tween = Tween::ValueTween<glm::vec2>;

std::shared_ptr<Vector3Tween> Move(const std::shared_ptr<BoardObject>& object, glm::vec3 to, float duration);
// Euler angles in degrees.
std::shared_ptr<Vector3Tween> Rotate(const std::shared_ptr<BoardObject>& object, glm::vec3 to,
                                     float duration);
std::shared_ptr<Vector3Tween> Scale(const std::shared_ptr<BoardObject>& object, glm::vec3 to, float duration);
// From where the object is to `to`, `power` units high, `jumps` times.
std::shared_ptr<JumpTween> Jump(const std::shared_ptr<BoardObject>& object, glm::vec3 to, float power,
                                int jumps, float duration);
// Drops from `height` above its place onto it, gathering speed.
std::shared_ptr<Vector3Tween> Fall(const std::shared_ptr<BoardObject>& object, float height, float duration);
// Turns over by `degrees` about X on top of its present angles (180 shows the underside).
std::shared_ptr<Vector3Tween> Flip(const std::shared_ptr<BoardObject>& object, float degrees, float duration);
// A small jump on the spot.
std::shared_ptr<JumpTween> Hop(const std::shared_ptr<BoardObject>& object, float power, float duration);
// Bobs up and down by `height` every `period` seconds, without end, from where it is now.
// Built, not played.
std::shared_ptr<Tween::Sequence> Float(const std::shared_ptr<BoardObject>& object, float height, float period,
                                       Tween::TweenRunner& runner = Tween::TweenRunner::Main());

// The directional light's intensity (day and night).
std::shared_ptr<FloatTween> LightIntensity(const std::shared_ptr<BoardScene>& scene, float to,
                                           float duration);
// The directional light's angles.
std::shared_ptr<Vector3Tween> LightRotate(const std::shared_ptr<BoardScene>& scene, glm::vec3 to,
                                          float duration);
std::shared_ptr<FloatTween> LightIntensity(const std::shared_ptr<PointLight>& light, float to,
                                           float duration);
std::shared_ptr<Vector3Tween> CameraMove(const std::shared_ptr<BoardScene>& scene, glm::vec3 to,
                                         float duration);
std::shared_ptr<Vector3Tween> CameraRotate(const std::shared_ptr<BoardScene>& scene, glm::vec3 to,
                                           float duration);
// Vertical, in degrees.
std::shared_ptr<FloatTween> CameraFieldOfView(const std::shared_ptr<BoardScene>& scene, float to,
                                              float duration);
std::shared_ptr<Vector2Tween> CameraLensShift(const std::shared_ptr<BoardScene>& scene, glm::vec2 to,
                                              float duration);

}  // namespace Tweens

}  // namespace Whitmoor::Platform::Engine::Board
