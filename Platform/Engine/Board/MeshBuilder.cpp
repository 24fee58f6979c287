/*
 * Turns simple solids into triangles, appending them to the last part of one mesh under
 * construction. The larger shapes are reduced to Quad and Triangle calls, and those reach the part
 * through Current. Sloped faces get their normals from Outward, which needs a point inside the
 * solid, while axis-aligned faces state theirs directly. Build comes last: it drops empty parts,
 * computes the bounds and gives the mesh away.
 */
#include "Platform/Engine/Board/MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Whitmoor::Platform::Engine::Board {

namespace {

// The unit normal of a triangle, turned to point away from `inside`.
glm::vec3 Outward(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 inside) {
    // The cross product's sign depends on the corner order, so it is settled afterwards against
    // the inside point.
    glm::vec3 n = glm::cross(b - a, c - a);
    const float length = glm::length(n);
    // Corners in a line or on one spot have no normal; up is returned rather than dividing by
    // nearly zero.
    if (length <= 1e-9f) {
        return {0.0f, 1.0f, 0.0f};
    }
    n /= length;
    // The vector runs from the inside point to the triangle's centroid; a normal pointing against
    // it is flipped.
    return glm::dot(n, (a + b + c) / 3.0f - inside) < 0.0f ? -n : n;
}

}  // namespace

MeshBuilder& MeshBuilder::BeginPart() {
    // A last part that is still empty is reused, so repeated calls do not pile up empty parts.
    if (_mesh.parts.empty() || !_mesh.parts.back().triangles.empty()) {
        _mesh.parts.emplace_back();
    }
    return *this;
}

// Creates the first part on demand, so solids can be added without calling BeginPart.
MeshPart& MeshBuilder::Current() {
    if (_mesh.parts.empty()) {
        _mesh.parts.emplace_back();
    }
    return _mesh.parts.back();
}

MeshBuilder& MeshBuilder::Triangle(const std::array<glm::vec3, 3>& corners, glm::vec3 normal,
                                   const Material& material) {
    // The texture coordinates stay at zero, so a picture is not spread across a triangle added
    // this way.
    MeshTriangle triangle;
    triangle.points = corners;
    triangle.normal = glm::normalize(normal);
    triangle.material = material;
    Current().triangles.push_back(triangle);
    return *this;
}

MeshBuilder& MeshBuilder::Quad(const std::array<glm::vec3, 4>& c, glm::vec3 normal, const Material& material,
                               glm::ivec2 divisions, const std::array<glm::vec2, 4>& uv) {
    const int nu = std::max(1, divisions.x);
    const int nv = std::max(1, divisions.y);
    const glm::vec3 n = glm::normalize(normal);
    // Blends along the edge c0 to c1 and the opposite edge c3 to c2, then between the two. With
    // divisions {2, 1}, point(1, 0) is the middle of the first edge.
    auto point = [&](int i, int j) {
        const float s = static_cast<float>(i) / static_cast<float>(nu);
        const float t = static_cast<float>(j) / static_cast<float>(nv);
        return glm::mix(glm::mix(c[0], c[1], s), glm::mix(c[3], c[2], s), t);
    };
    auto texture = [&](int i, int j) {
        const float s = static_cast<float>(i) / static_cast<float>(nu);
        const float t = static_cast<float>(j) / static_cast<float>(nv);
        return glm::mix(glm::mix(uv[0], uv[1], s), glm::mix(uv[3], uv[2], s), t);
    };
    // The reference holds through the loops because nothing in them adds a part, which could move
    // the existing ones.
    auto& triangles = Current().triangles;
    for (int j = 0; j < nv; ++j) {
        for (int i = 0; i < nu; ++i) {
            // Each cell is cut along the diagonal from (i, j) to (i + 1, j + 1), so divisions {2,
            // 1} give four triangles. Both halves share the quad's one normal, which keeps it
            // flat-shaded.
            MeshTriangle first;
            first.points = {point(i, j), point(i + 1, j), point(i + 1, j + 1)};
            first.uvs = {texture(i, j), texture(i + 1, j), texture(i + 1, j + 1)};
            first.normal = n;
            first.material = material;
            MeshTriangle second;
            second.points = {point(i, j), point(i + 1, j + 1), point(i, j + 1)};
            second.uvs = {texture(i, j), texture(i + 1, j + 1), texture(i, j + 1)};
            second.normal = n;
            second.material = material;
            triangles.push_back(first);
            triangles.push_back(second);
        }
    }
    return *this;
}

// The normals are fixed per side, so lo must not exceed hi on any axis or faces would point
// inwards.
MeshBuilder& MeshBuilder::Box(glm::vec3 lo, glm::vec3 hi, const BoxFaces& faces) {
    // Top: far edge first, so that a picture on it reads upright from the front.
    Quad({glm::vec3(lo.x, hi.y, hi.z), glm::vec3(hi.x, hi.y, hi.z), glm::vec3(hi.x, hi.y, lo.z),
          glm::vec3(lo.x, hi.y, lo.z)},
         {0, 1, 0}, faces.top, faces.topDivisions);
    if (faces.withBottom) {
        Quad({glm::vec3(lo.x, lo.y, lo.z), glm::vec3(hi.x, lo.y, lo.z), glm::vec3(hi.x, lo.y, hi.z),
              glm::vec3(lo.x, lo.y, hi.z)},
             {0, -1, 0}, faces.bottom, faces.topDivisions);
    }
    const glm::ivec2 sx = faces.sideDivisions;
    const glm::ivec2 sz{faces.sideDivisions.x, faces.sideDivisions.y};
    // Each side starts with its upper edge, running left to right as seen from outside, so a
    // picture on it stands upright and is not mirrored.
    Quad({glm::vec3(lo.x, hi.y, lo.z), glm::vec3(hi.x, hi.y, lo.z), glm::vec3(hi.x, lo.y, lo.z),
          glm::vec3(lo.x, lo.y, lo.z)},
         {0, 0, -1}, faces.sides, sx);
    Quad({glm::vec3(hi.x, hi.y, hi.z), glm::vec3(lo.x, hi.y, hi.z), glm::vec3(lo.x, lo.y, hi.z),
          glm::vec3(hi.x, lo.y, hi.z)},
         {0, 0, 1}, faces.sides, sx);
    Quad({glm::vec3(lo.x, hi.y, hi.z), glm::vec3(lo.x, hi.y, lo.z), glm::vec3(lo.x, lo.y, lo.z),
          glm::vec3(lo.x, lo.y, hi.z)},
         {-1, 0, 0}, faces.sides, sz);
    Quad({glm::vec3(hi.x, hi.y, lo.z), glm::vec3(hi.x, hi.y, hi.z), glm::vec3(hi.x, lo.y, hi.z),
          glm::vec3(hi.x, lo.y, lo.z)},
         {1, 0, 0}, faces.sides, sz);
    return *this;
}

MeshBuilder& MeshBuilder::Box(glm::vec3 lo, glm::vec3 hi, const Material& material) {
    // Divisions stay at 1 by 1. A box with lo.y at 0 gets five faces; one reaching down to -0.1
    // gets six.
    BoxFaces faces{material, material, material};
    // Nothing stands below the board's ground; a bottom would only ever be seen from beneath.
    faces.withBottom = lo.y < -1e-4f;
    return Box(lo, hi, faces);
}

MeshBuilder& MeshBuilder::GableRoof(glm::vec2 min, glm::vec2 max, float baseY, float height, bool ridgeAlongX,
                                    float overhang, const Material& slopes, const Material& ends) {
    const float x0 = min.x - overhang;
    const float x1 = max.x + overhang;
    const float z0 = min.y - overhang;
    const float z1 = max.y + overhang;
    const float top = baseY + height;
    // Lies at the eaves' height below the middle of the ridge, so both slopes' normals come out
    // pointing up and away.
    const glm::vec3 inside((x0 + x1) * 0.5f, baseY, (z0 + z1) * 0.5f);
    if (ridgeAlongX) {
        const float zm = (z0 + z1) * 0.5f;
        // The ridge edge comes first, so v runs from the ridge down to the eaves.
        const std::array<glm::vec3, 4> front{glm::vec3(x0, top, zm), glm::vec3(x1, top, zm),
                                             glm::vec3(x1, baseY, z0), glm::vec3(x0, baseY, z0)};
        const std::array<glm::vec3, 4> back{glm::vec3(x1, top, zm), glm::vec3(x0, top, zm),
                                            glm::vec3(x0, baseY, z1), glm::vec3(x1, baseY, z1)};
        // Two cells along the ridge and one down the slope.
        Quad(front, Outward(front[0], front[1], front[2], inside), slopes, {2, 1});
        Quad(back, Outward(back[0], back[1], back[2], inside), slopes, {2, 1});
        // The end walls stand on the rectangle itself, without the overhang, so the slopes project
        // past them. The overhang is equal on both sides, so the ridge's middle is the rectangle's
        // middle too.
        const float ex0 = min.x;
        const float ex1 = max.x;
        Triangle({glm::vec3(ex0, baseY, min.y), glm::vec3(ex0, baseY, max.y), glm::vec3(ex0, top, zm)},
                 {-1, 0, 0}, ends);
        Triangle({glm::vec3(ex1, baseY, max.y), glm::vec3(ex1, baseY, min.y), glm::vec3(ex1, top, zm)},
                 {1, 0, 0}, ends);
    } else {
        // The same roof with X and Z exchanged: the ridge runs along Z and the end walls face the
        // front and back.
        const float xm = (x0 + x1) * 0.5f;
        const std::array<glm::vec3, 4> left{glm::vec3(xm, top, z1), glm::vec3(xm, top, z0),
                                            glm::vec3(x0, baseY, z0), glm::vec3(x0, baseY, z1)};
        const std::array<glm::vec3, 4> right{glm::vec3(xm, top, z0), glm::vec3(xm, top, z1),
                                             glm::vec3(x1, baseY, z1), glm::vec3(x1, baseY, z0)};
        Quad(left, Outward(left[0], left[1], left[2], inside), slopes, {2, 1});
        Quad(right, Outward(right[0], right[1], right[2], inside), slopes, {2, 1});
        Triangle({glm::vec3(min.x, baseY, min.y), glm::vec3(max.x, baseY, min.y), glm::vec3(xm, top, min.y)},
                 {0, 0, -1}, ends);
        Triangle({glm::vec3(max.x, baseY, max.y), glm::vec3(min.x, baseY, max.y), glm::vec3(xm, top, max.y)},
                 {0, 0, 1}, ends);
    }
    // The underside of the overhang, seen from below only when the building tips over.
    return *this;
}

MeshBuilder& MeshBuilder::HipRoof(glm::vec2 min, glm::vec2 max, float baseY, float height, float overhang,
                                  const Material& slopes) {
    const glm::vec3 a(min.x - overhang, baseY, min.y - overhang);
    const glm::vec3 b(max.x + overhang, baseY, min.y - overhang);
    const glm::vec3 c(max.x + overhang, baseY, max.y + overhang);
    const glm::vec3 d(min.x - overhang, baseY, max.y + overhang);
    // The overhang is equal on opposite sides, so it cancels out of the centre.
    const glm::vec3 apex((min.x + max.x) * 0.5f, baseY + height, (min.y + max.y) * 0.5f);
    const glm::vec3 inside(apex.x, baseY, apex.z);
    // Walks the eaves as a ring, and the last pair closes it from d back to a.
    for (const auto& [p, q] :
         std::array<std::pair<glm::vec3, glm::vec3>, 4>{{{a, b}, {b, c}, {c, d}, {d, a}}}) {
        Triangle({p, q, apex}, Outward(p, q, apex, inside), slopes);
    }
    return *this;
}

MeshBuilder& MeshBuilder::Prism(glm::vec2 center, float radius0, float radius1, float y0, float y1, int sides,
                                const Material& wall, const Material& caps) {
    // Fewer than three sides would enclose nothing, so the count is raised to three.
    const int n = std::max(3, sides);
    const glm::vec3 inside(center.x, (y0 + y1) * 0.5f, center.y);
    std::vector<glm::vec3> bottom;
    std::vector<glm::vec3> top;
    for (int i = 0; i < n; ++i) {
        // Half a step round, so that a face looks straight at the front.
        const float angle =
            (static_cast<float>(i) + 0.5f) * 2.0f * std::numbers::pi_v<float> / static_cast<float>(n);
        // Angle 0 points to the front (-Z). With four sides the corners fall at 45, 135, 225 and
        // 315 degrees, and the face between the last and the first looks forward.
        const glm::vec2 dir(std::sin(angle), -std::cos(angle));
        bottom.emplace_back(center.x + dir.x * radius0, y0, center.y + dir.y * radius0);
        top.emplace_back(center.x + dir.x * radius1, y1, center.y + dir.y * radius1);
    }
    for (int i = 0; i < n; ++i) {
        // Wraps round so that the last face joins the first corner.
        const int k = (i + 1) % n;
        const std::array<glm::vec3, 4> face{top[i], top[k], bottom[k], bottom[i]};
        Quad(face, Outward(face[0], face[1], face[2], inside), wall);
    }
    // Each cap is a fan from corner 0, so n corners give n - 2 triangles: six sides make four.
    for (int i = 1; i + 1 < n; ++i) {
        Triangle({top[0], top[i], top[i + 1]}, {0, 1, 0}, caps);
        // The lower cap follows the single-material Box's rule: it is made only when the prism
        // reaches below the ground.
        if (y0 < -1e-4f) {
            Triangle({bottom[0], bottom[i + 1], bottom[i]}, {0, -1, 0}, caps);
        }
    }
    return *this;
}

MeshBuilder& MeshBuilder::Slab(const std::vector<glm::vec2>& outline, float z0, float z1,
                               const Material& faces, const Material& edges) {
    // Fewer than three points enclose no area, so the mesh is left as it was.
    if (outline.size() < 3) {
        return *this;
    }
    glm::vec2 centroid(0.0f);
    for (const auto& p : outline) {
        centroid += p;
    }
    centroid /= static_cast<float>(outline.size());
    // The mean of the corners lies inside a convex outline, which is what lets Outward orient the
    // edge faces whichever way round the outline runs.
    const glm::vec3 inside(centroid, (z0 + z1) * 0.5f);
    const std::size_t n = outline.size();
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 p = outline[i];
        const glm::vec2 q = outline[(i + 1) % n];
        const std::array<glm::vec3, 4> face{glm::vec3(p, z0), glm::vec3(q, z0), glm::vec3(q, z1),
                                            glm::vec3(p, z1)};
        Quad(face, Outward(face[0], face[1], face[2], inside), edges);
    }
    // Both faces are fans from point 0, which cover the outline correctly only when it is convex.
    // The back one takes its corners in the opposite order.
    for (std::size_t i = 1; i + 1 < n; ++i) {
        Triangle({glm::vec3(outline[0], z0), glm::vec3(outline[i], z0), glm::vec3(outline[i + 1], z0)},
                 {0, 0, -1}, faces);
        Triangle({glm::vec3(outline[0], z1), glm::vec3(outline[i + 1], z1), glm::vec3(outline[i], z1)},
                 {0, 0, 1}, faces);
    }
    return *this;
}

MeshBuilder& MeshBuilder::Lamp(const MeshLamp& lamp) {
    // Lamps belong to the whole mesh, not to the current part, and do not widen its bounds.
    _mesh.lamps.push_back(lamp);
    return *this;
}

MeshBuilder& MeshBuilder::Glow(const MeshGlow& glow) {
    _mesh.glows.push_back(glow);
    return *this;
}

int MeshBuilder::AddTexture(const Sprite& sprite) {
    // An empty sprite gives -1, the same value a Material has by default for no texture, so the
    // result can be assigned without a check.
    if (sprite.IsEmpty()) {
        return -1;
    }
    _mesh.textures.push_back(sprite);
    // Textures are only ever appended, so indices handed out earlier stay valid.
    return static_cast<int>(_mesh.textures.size()) - 1;
}

Mesh MeshBuilder::Build() {
    // A BeginPart with nothing after it leaves an empty part, which is removed before the bounds
    // are computed.
    std::erase_if(_mesh.parts, [](const MeshPart& part) { return part.triangles.empty(); });
    _mesh.ComputeBounds();
    // The mesh is moved out, so the builder should not be relied on to still hold it.
    return std::move(_mesh);
}

}  // namespace Whitmoor::Platform::Engine::Board
