#pragma once
// The shape of a board object: parts made of flat-shaded triangles, each part drawn as a whole
// in depth order (so a part should be convex, or at least not hide itself), with the textures its
// faces use, the lamps it carries (lights and glows that come on as the scene grows dark) and its
// bounds, which are also what a ray hits. Built once and shared by every object of that look.

#include <array>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "Platform/Engine/Render/Sprite.h"

namespace Whitmoor::Platform::Engine::Board {

// How a face looks: its colour under light, the light it gives off (lit windows, lamp heads;
// scaled by how dark the scene is) and, optionally, a picture from the mesh's textures.
struct Material {
    glm::vec3 albedo{1.0f};
    float alpha = 1.0f;
    glm::vec3 emission{0.0f};
    int texture = -1;
    // Takes the object's tint (the tile's surface does; its lamps do not).
    bool tinted = true;
};

struct MeshTriangle {
    std::array<glm::vec3, 3> points;
    std::array<glm::vec2, 3> uvs{};
    // Outward; faces turned away from the camera are not drawn.
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    Material material;
};

struct MeshPart {
    std::vector<MeshTriangle> triangles;
    // Where the part is, for sorting it by depth (local space).
    glm::vec3 center{0.0f};
};

// A light the object carries, local to it; it shines in proportion to the scene's darkness.
struct MeshLamp {
    glm::vec3 position{0.0f};
    glm::vec3 color{1.0f};
    float intensity = 1.0f;
    float range = 1.0f;
};

// A soft halo drawn facing the camera (a lamp's glow), local to the object.
struct MeshGlow {
    glm::vec3 position{0.0f};
    float size = 0.3f;
    glm::vec3 color{1.0f, 0.8f, 0.4f};
    float alpha = 0.6f;
};

struct Mesh {
    std::vector<MeshPart> parts;
    std::vector<Sprite> textures;
    std::vector<MeshLamp> lamps;
    std::vector<MeshGlow> glows;
    glm::vec3 boundsMin{0.0f};
    glm::vec3 boundsMax{0.0f};

    std::size_t TriangleCount() const;
    // Recomputes the bounds and each part's centre from the triangles.
    void ComputeBounds();
};

}  // namespace Whitmoor::Platform::Engine::Board
