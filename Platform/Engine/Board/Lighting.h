#pragma once
// The light falling on the board at one moment, gathered once per frame from the scene: ambient
// moonlight, the directional light at its intensity, the point lights, and the lamps the objects
// carry (which shine in proportion to the dark). Shades a face's point as
// albedo x tint x (ambient + lights) + emission, not yet clamped.

#include <vector>

#include <glm/glm.hpp>

#include "Platform/Engine/Board/Mesh.h"

namespace Whitmoor::Platform::Engine::Board {

class BoardScene;

class Lighting {
public:
    struct Source {
        glm::vec3 position;
        glm::vec3 color;  // already times intensity
        float range;
    };

    static Lighting From(const BoardScene& scene);

    glm::vec3 Shade(glm::vec3 position, glm::vec3 normal, const Material& material, glm::vec3 tint,
                    glm::vec3 objectEmission) const;
    // The light arriving at a point, before any albedo.
    glm::vec3 Incoming(glm::vec3 position, glm::vec3 normal) const;

    glm::vec3 ambient{0.0f};
    glm::vec3 towardLight{0.0f, 1.0f, 0.0f};
    glm::vec3 directional{0.0f};
    float emissionScale = 1.0f;
    std::vector<Source> sources;
};

}  // namespace Whitmoor::Platform::Engine::Board
