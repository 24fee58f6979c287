#pragma once
// A board light that drifts around its home point and flickers: each frame it moves part of the
// way to a target near home (a new one once it is within 0.01), and its intensity follows Perlin
// noise between a minimum and a maximum. Main thread only.

#include <memory>
#include <optional>
#include <random>
#include <string>

#include <glm/glm.hpp>

#include "Platform/Engine/Scene/Node.h"

namespace Whitmoor::Platform::Engine::Board {
struct PointLight;
}  // namespace Whitmoor::Platform::Engine::Board

namespace Whitmoor::Scripts::Common::Shell {

class LightBehaviour : public Platform::Engine::Node {
public:
    float minIntensity = 0.6f;
    float maxIntensity = 1.2f;
    float moveSpeed = 1.0f;
    float lightFlickerFrequency = 2.0f;
    glm::vec3 posOffset{0.05f, 0.05f, 0.05f};

    // `seed` fixes the randomness (tests); by default it comes from the clock.
    explicit LightBehaviour(std::shared_ptr<Platform::Engine::Board::PointLight> light,
                            std::optional<unsigned> seed = std::nullopt, std::string name = "LightBehaviour");

    glm::vec3 Home() const { return _home; }
    glm::vec3 Target() const { return _target; }
    float NoiseSeed() const { return _seed; }

protected:
    void Start() override;
    void Update(double deltaSeconds) override;

private:
    std::shared_ptr<Platform::Engine::Board::PointLight> _light;
    std::mt19937 _random;
    glm::vec3 _home{0.0f};
    glm::vec3 _target{0.0f};
    float _seed = 0.0f;
    double _time = 0.0;
};

}  // namespace Whitmoor::Scripts::Common::Shell
