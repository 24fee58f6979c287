/*
 * Simulates a fixed-size pool of drifting puffs in world space. Restarting fills the pool with
 * puffs of random ages, so the fog looks settled from the first frame; updates then age and move
 * them, replacing each expired one in place.
 */
#include "Platform/Engine/Board/FogEffect.h"

#include <algorithm>
#include <cmath>

#include "Platform/Engine/Board/Transform.h"

namespace Whitmoor::Platform::Engine::Board {

float FogEffect::Particle::Fade() const {
    const float t = life > 0.0f ? std::clamp(age / life, 0.0f, 1.0f) : 1.0f;
    // Quick to appear, slow to go.
    const float in = std::min(1.0f, t / 0.2f);
    // Opacity holds at full from 20% to 60% of life; at 80% it is down to 0.5. A life of zero or
    // less counts as finished and gives 0.
    const float out = std::min(1.0f, (1.0f - t) / 0.4f);
    return in * out;
}

FogEffect::FogEffect(unsigned seed) : _random(seed) {
    Restart();
}

void FogEffect::SetPosition(glm::vec3 position) {
    const glm::vec3 shift = position - _position;
    _position = position;
    for (auto& particle : _particles) {
        // Puffs store world positions, so they are carried along with the effect.
        particle.position += shift;
    }
}

void FogEffect::SetRotation(glm::vec3 degrees) {
    _rotation = degrees;
    // Rotation is baked into each puff's velocity at birth, so existing puffs can't just be
    // turned.
    Restart();
}

void FogEffect::SetSettings(const Settings& settings) {
    _settings = settings;
    Restart();
}

void FogEffect::Restart() {
    _particles.clear();
    for (int i = 0; i < std::max(0, _settings.count); ++i) {
        _particles.push_back(Spawn(true));
    }
}

FogEffect::Particle FogEffect::Spawn(bool anyAge) {
    const glm::mat3 rotation = Transform::Rotation(_rotation);
    const glm::vec3 h = _settings.halfExtents;
    Particle p;
    // Raising the maximum to at least the minimum keeps the range valid for the random
    // distribution.
    p.life = Uniform(_settings.minLife, std::max(_settings.minLife, _settings.maxLife));
    p.age = anyAge ? Uniform(0.0f, p.life) : 0.0f;
    p.size = Uniform(_settings.minSize, std::max(_settings.minSize, _settings.maxSize));
    const glm::vec3 local(Uniform(-h.x, h.x), Uniform(-h.y, h.y), Uniform(-h.z, h.z));
    const glm::vec3 drift =
        _settings.velocity * Uniform(0.7f, 1.3f) + glm::vec3(Uniform(-0.08f, 0.08f), 0.0f, 0.0f);
    p.velocity = rotation * drift;
    // A particle born mid-life starts where it would have drifted to.
    p.position = _position + rotation * local + p.velocity * p.age;
    return p;
}

void FogEffect::Update(double deltaSeconds) {
    if (!_enabled) {
        return;
    }
    // A negative step counts as zero, so puffs never grow younger.
    const auto dt = static_cast<float>(std::max(0.0, deltaSeconds));
    for (auto& particle : _particles) {
        particle.age += dt;
        if (particle.age >= particle.life) {
            particle = Spawn(false);
            continue;
        }
        particle.position += particle.velocity * dt;
    }
}

}  // namespace Whitmoor::Platform::Engine::Board
