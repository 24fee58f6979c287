/*
 * Moves a light towards random targets around its starting position and varies its intensity with
 * noise. Start records the home point that Update builds its targets on; without a light both do
 * nothing.
 */
#include "Scripts/Common/Shell/LightBehaviour.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include <glm/gtc/noise.hpp>

#include "Platform/Engine/Board/PointLight.h"

namespace Whitmoor::Scripts::Common::Shell {

LightBehaviour::LightBehaviour(std::shared_ptr<Platform::Engine::Board::PointLight> light,
                               std::optional<unsigned> seed, std::string name)
    : Node(std::move(name)),
      _light(std::move(light)),
      _random(
          seed.value_or(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()))) {
}

void LightBehaviour::Start() {
    if (!_light) {
        return;
    }
    _home = _light->position;
    _seed = std::uniform_real_distribution<float>(0.0f, 10.0f)(_random);
    // With the target at the light's own position, the first Update picks a random one at once.
    _target = _home;
}

void LightBehaviour::Update(double deltaSeconds) {
    if (!_light) {
        return;
    }
    _time += deltaSeconds;
    if (glm::distance(_light->position, _target) < 0.01f) {
        glm::vec3 offset;
        for (int axis = 0; axis < 3; ++axis) {
            // The distribution needs its lower bound not above its upper one, so a negative offset
            // is made positive.
            const float range = std::abs(posOffset[axis]);
            offset[axis] = std::uniform_real_distribution<float>(-range, range)(_random);
        }
        _target = _home + offset;
    }
    // At speed 1 a 0.25 s frame covers a quarter of the remaining way; the cap stops a long frame
    // from overshooting.
    const float step = std::min(1.0f, moveSpeed * static_cast<float>(deltaSeconds));
    _light->position += (_target - _light->position) * step;
    // GLM's noise runs -1..1; the flicker uses it as 0..1.
    const float noise = glm::perlin(glm::vec2(_seed, static_cast<float>(_time) * lightFlickerFrequency));
    const float t = std::clamp(noise * 0.5f + 0.5f, 0.0f, 1.0f);
    _light->intensity = glm::mix(minIntensity, maxIntensity, t);
}

}  // namespace Whitmoor::Scripts::Common::Shell
