#pragma once
// Drifting fog: soft puffs born in a box around the effect's position, carried along the
// effect's forward and upward, fading in and out over their lives. Placed and turned like any
// board object (the match scene puts it low behind the board, turned to drift toward the viewer).
// Deterministic for a given seed, so headless pictures repeat. Main thread only.

#include <random>
#include <vector>

#include <glm/glm.hpp>

namespace Whitmoor::Platform::Engine::Board {

class FogEffect {
public:
    struct Settings {
        // Half the size of the birth box, in the effect's space.
        glm::vec3 halfExtents{8.0f, 0.6f, 4.0f};
        // In the effect's space: up and forward.
        glm::vec3 velocity{0.0f, 0.3f, 0.3f};
        float minLife = 9.0f;
        float maxLife = 15.0f;
        float minSize = 1.6f;
        float maxSize = 3.0f;
        int count = 34;
        glm::vec3 color{0.74f, 0.8f, 0.9f};
        float alpha = 0.2f;
    };

    struct Particle {
        glm::vec3 position{0.0f};
        glm::vec3 velocity{0.0f};
        float age = 0.0f;
        float life = 1.0f;
        float size = 1.0f;
        // 0..1 over its life: fades in, holds, fades out.
        float Fade() const;
    };

    explicit FogEffect(unsigned seed = 7);

    glm::vec3 Position() const { return _position; }
    void SetPosition(glm::vec3 position);
    // Euler angles in degrees.
    glm::vec3 Rotation() const { return _rotation; }
    void SetRotation(glm::vec3 degrees);
    const Settings& GetSettings() const { return _settings; }
    // Starts the fog again with these settings, already drifting.
    void SetSettings(const Settings& settings);

    bool IsEnabled() const { return _enabled; }
    void SetEnabled(bool enabled) { _enabled = enabled; }

    void Update(double deltaSeconds);
    const std::vector<Particle>& Particles() const { return _particles; }

private:
    void Restart();
    Particle Spawn(bool anyAge);
    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(_random); }

    glm::vec3 _position{0.0f};
    glm::vec3 _rotation{0.0f};
    Settings _settings;
    bool _enabled = true;
    std::minstd_rand _random;
    std::vector<Particle> _particles;
};

}  // namespace Whitmoor::Platform::Engine::Board
