/*
 * Builds tweens that read and write a board object, a light or the camera through small getters
 * and setters. Most go through Property, which wraps such a pair around a weak pointer; Jump and
 * Fall make their own because they need other factories. Flip, Hop and Float are composed from the
 * simpler ones. Fall, Hop and Float read the object's position when they are built, so build them
 * once the object is where it should rest.
 */
#include "Platform/Engine/Board/BoardTweens.h"

#include "Platform/Engine/Board/BoardObject.h"
#include "Platform/Engine/Board/BoardScene.h"
#include "Platform/Engine/Board/PointLight.h"

namespace Whitmoor::Platform::Engine::Board::Tweens {

namespace {

// A tween of one property of a weakly held target, through a getter and a setter.
template <class Value, class T, class Get, class Set>
std::shared_ptr<Tween::ValueTween<Value>> Property(const std::shared_ptr<T>& target, Get get, Set set,
                                                   Value end, float duration) {
    // The callbacks capture only this weak pointer; a shared one would keep the target alive for
    // as long as the tween exists.
    std::weak_ptr<T> weak = target;
    return Tween::ValueTween<Value>::To(
        [weak, get]() {
            auto alive = weak.lock();
            // A target that is gone reads as a zero value, which does no harm because the setter
            // then writes nothing.
            return alive ? get(*alive) : Value{};
        },
        [weak, set](const Value& v) {
            if (auto alive = weak.lock()) {
                set(*alive, v);
            }
        },
        end, duration);
}

auto PositionSetter() {
    return [](BoardObject& o, glm::vec3 v) { o.SetPosition(v); };
}

}  // namespace

std::shared_ptr<Vector3Tween> Move(const std::shared_ptr<BoardObject>& object, glm::vec3 to, float duration) {
    return Property(
        object, [](const BoardObject& o) { return o.Position(); }, PositionSetter(), to, duration);
}

std::shared_ptr<Vector3Tween> Rotate(const std::shared_ptr<BoardObject>& object, glm::vec3 to,
                                     float duration) {
    return Property(
        object, [](const BoardObject& o) { return o.Rotation(); },
        [](BoardObject& o, glm::vec3 v) { o.SetRotation(v); }, to, duration);
}

std::shared_ptr<Vector3Tween> Scale(const std::shared_ptr<BoardObject>& object, glm::vec3 to,
                                    float duration) {
    return Property(
        object, [](const BoardObject& o) { return o.Scale(); },
        [](BoardObject& o, glm::vec3 v) { o.SetScale(v); }, to, duration);
}

std::shared_ptr<JumpTween> Jump(const std::shared_ptr<BoardObject>& object, glm::vec3 to, float power,
                                int jumps, float duration) {
    // Same weak holding as in Property, written out because a jump also takes a height and a
    // count.
    std::weak_ptr<BoardObject> weak = object;
    return JumpTween::Create(
        [weak]() {
            auto alive = weak.lock();
            return alive ? alive->Position() : glm::vec3{};
        },
        [weak](glm::vec3 v) {
            if (auto alive = weak.lock()) {
                alive->SetPosition(v);
            }
        },
        to, power, jumps, duration);
}

std::shared_ptr<Vector3Tween> Fall(const std::shared_ptr<BoardObject>& object, float height, float duration) {
    std::weak_ptr<BoardObject> weak = object;
    // The landing place is fixed here, not when the tween starts. An object at height 2 with a
    // `height` of 3 falls from 5 to 2; a null object gets the origin, and its setter does nothing.
    const glm::vec3 place = object ? object->Position() : glm::vec3(0.0f);
    return Vector3Tween::FromTo(
               place + glm::vec3(0.0f, height, 0.0f), place,
               [weak](glm::vec3 v) {
                   if (auto alive = weak.lock()) {
                       alive->SetPosition(v);
                   }
               },
               duration)
        ->SetEase(Tween::Ease::InQuad);
}

std::shared_ptr<Vector3Tween> Flip(const std::shared_ptr<BoardObject>& object, float degrees,
                                   float duration) {
    // Relative, so the degrees add to the present angles: from (0, 90, 0), a flip by 180 ends at
    // (180, 90, 0). Without it the turn about Y would be lost.
    return Rotate(object, {degrees, 0.0f, 0.0f}, duration)->SetRelative()->SetEase(Tween::Ease::InOutQuad);
}

std::shared_ptr<JumpTween> Hop(const std::shared_ptr<BoardObject>& object, float power, float duration) {
    // The target is the object's own position at this moment, so only the jump's height shows. If
    // the object is moved before the hop plays, the hop still ends at the old place.
    return Jump(object, object ? object->Position() : glm::vec3(0.0f), power, 1, duration)
        ->SetEase(Tween::Ease::Linear);
}

std::shared_ptr<Tween::Sequence> Float(const std::shared_ptr<BoardObject>& object, float height, float period,
                                       Tween::TweenRunner& runner) {
    // Both ends are absolute positions taken from this one reading, so the loops don't drift
    // however often they repeat.
    const glm::vec3 rest = object ? object->Position() : glm::vec3(0.0f);
    // One period is a rise and a fall: a period of 2 seconds gives 1 second each way.
    const float half = period * 0.5f;
    auto sequence = Tween::Sequence::Create(runner);
    // Easing in and out slows the object at the top and at rest, which hides the joins between the
    // two moves and between loops.
    sequence->Append(
        Move(object, rest + glm::vec3(0.0f, height, 0.0f), half)->SetEase(Tween::Ease::InOutSine));
    sequence->Append(Move(object, rest, half)->SetEase(Tween::Ease::InOutSine));
    sequence->SetLoops(Tween::Sequence::Forever);
    return sequence;
}

// The light is a member of the scene, so the scene is what is held weakly. BoardScene::Darkness
// reads this same intensity, so the sky shifts along with the tween: from 1.5 down to 0.15 it goes
// from full day to full night at the default levels.
std::shared_ptr<FloatTween> LightIntensity(const std::shared_ptr<BoardScene>& scene, float to,
                                           float duration) {
    return Property(
        scene, [](BoardScene& s) { return s.Light().intensity; },
        [](BoardScene& s, float v) { s.Light().intensity = v; }, to, duration);
}

std::shared_ptr<Vector3Tween> LightRotate(const std::shared_ptr<BoardScene>& scene, glm::vec3 to,
                                          float duration) {
    return Property(
        scene, [](BoardScene& s) { return s.Light().angles; },
        [](BoardScene& s, glm::vec3 v) { s.Light().angles = v; }, to, duration);
}

// Held apart from any scene: the tween goes on changing the light while someone still owns it,
// even after the scene has removed it.
std::shared_ptr<FloatTween> LightIntensity(const std::shared_ptr<PointLight>& light, float to,
                                           float duration) {
    return Property(
        light, [](const PointLight& l) { return l.intensity; },
        [](PointLight& l, float v) { l.intensity = v; }, to, duration);
}

// BoardRenderer's still picture depends on the camera, so while this or another camera tween
// changes it the picture cannot be reused.
std::shared_ptr<Vector3Tween> CameraMove(const std::shared_ptr<BoardScene>& scene, glm::vec3 to,
                                         float duration) {
    return Property(
        scene, [](BoardScene& s) { return s.Camera().Position(); },
        [](BoardScene& s, glm::vec3 v) { s.Camera().SetPosition(v); }, to, duration);
}

std::shared_ptr<Vector3Tween> CameraRotate(const std::shared_ptr<BoardScene>& scene, glm::vec3 to,
                                           float duration) {
    return Property(
        scene, [](BoardScene& s) { return s.Camera().EulerAngles(); },
        [](BoardScene& s, glm::vec3 v) { s.Camera().SetEulerAngles(v); }, to, duration);
}

std::shared_ptr<FloatTween> CameraFieldOfView(const std::shared_ptr<BoardScene>& scene, float to,
                                              float duration) {
    return Property(
        scene, [](BoardScene& s) { return s.Camera().FieldOfView(); },
        [](BoardScene& s, float v) { s.Camera().SetFieldOfView(v); }, to, duration);
}

std::shared_ptr<Vector2Tween> CameraLensShift(const std::shared_ptr<BoardScene>& scene, glm::vec2 to,
                                              float duration) {
    return Property(
        scene, [](BoardScene& s) { return s.Camera().LensShift(); },
        [](BoardScene& s, glm::vec2 v) { s.Camera().SetLensShift(v); }, to, duration);
}

}  // namespace Whitmoor::Platform::Engine::Board::Tweens
