#pragma once
// Builds meshes from simple solids: subdivided quads, boxes, gable and hip roofs, upright prisms
// and convex outlines pushed out into slabs. Each solid goes into the current part; start a new
// part for each convex piece so that depth sorting stays right.

#include <array>
#include <vector>

#include <glm/glm.hpp>

#include "Platform/Engine/Board/Mesh.h"

namespace Whitmoor::Platform::Engine::Board {

class MeshBuilder {
public:
    // Starts a new part; later solids go into it.
    MeshBuilder& BeginPart();

    // Corners in order around the quad; `uv` gives each corner's texture coordinate. Split into
    // `divisions` cells, so that light varies across it and textures bend less.
    MeshBuilder& Quad(const std::array<glm::vec3, 4>& corners, glm::vec3 normal, const Material& material,
                      glm::ivec2 divisions = {1, 1},
                      const std::array<glm::vec2, 4>& uv = {glm::vec2(0, 0), glm::vec2(1, 0), glm::vec2(1, 1),
                                                            glm::vec2(0, 1)});
    MeshBuilder& Triangle(const std::array<glm::vec3, 3>& corners, glm::vec3 normal,
                          const Material& material);

    struct BoxFaces {
        Material top;
        Material sides;
        Material bottom;
        glm::ivec2 topDivisions{1, 1};
        glm::ivec2 sideDivisions{1, 1};
        bool withBottom = true;
    };
    // An axis-aligned box. The top's texture runs u along +X and v along -Z (the far edge at v 0);
    // the bottom's is the top's turned over about X, so it reads right way up once the box flips.
    MeshBuilder& Box(glm::vec3 min, glm::vec3 max, const BoxFaces& faces);
    MeshBuilder& Box(glm::vec3 min, glm::vec3 max, const Material& material);

    // A pitched roof over the rectangle min..max (x, z) resting at `baseY`, its ridge `height`
    // above and along X (or along Z), overhanging by `overhang`.
    MeshBuilder& GableRoof(glm::vec2 min, glm::vec2 max, float baseY, float height, bool ridgeAlongX,
                           float overhang, const Material& slopes, const Material& ends);
    // A four-sided roof rising to a point.
    MeshBuilder& HipRoof(glm::vec2 min, glm::vec2 max, float baseY, float height, float overhang,
                         const Material& slopes);

    // An upright prism of `sides` faces around (x, z) from y0 to y1; radius1 at the top.
    MeshBuilder& Prism(glm::vec2 center, float radius0, float radius1, float y0, float y1, int sides,
                       const Material& wall, const Material& caps);

    // A convex outline in the X-Y plane pushed out from z0 (front, facing -Z) to z1 (back).
    MeshBuilder& Slab(const std::vector<glm::vec2>& outline, float z0, float z1, const Material& faces,
                      const Material& edges);

    MeshBuilder& Lamp(const MeshLamp& lamp);
    MeshBuilder& Glow(const MeshGlow& glow);
    // Returns the texture's index for materials.
    int AddTexture(const Sprite& sprite);

    // The finished mesh with its bounds.
    Mesh Build();

private:
    MeshPart& Current();

    Mesh _mesh;
};

}  // namespace Whitmoor::Platform::Engine::Board
