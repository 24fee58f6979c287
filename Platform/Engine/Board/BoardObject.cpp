/*
 * Answers where a ray meets an object's box and where its named anchors lie in the world. Both
 * work from the current transform: the ray is brought into local space by the inverse matrix, an
 * anchor is taken out by the matrix itself. Visibility and the ray cast flag play no part in the
 * test here.
 */
#include "Platform/Engine/Board/BoardObject.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace Whitmoor::Platform::Engine::Board {

BoardObject::BoardObject(std::string name, std::string tag) : _name(std::move(name)), _tag(std::move(tag)) {}

glm::vec3 BoardObject::TransformPoint(glm::vec3 local) const {
    return glm::vec3(LocalToWorld() * glm::vec4(local, 1.0f));
}

// The corners may come in any order; the ray test needs the smaller value first on each axis.
void BoardObject::SetCollider(glm::vec3 min, glm::vec3 max) {
    _collider = std::make_pair(glm::min(min, max), glm::max(min, max));
}

std::pair<glm::vec3, glm::vec3> BoardObject::Collider() const {
    if (_collider) {
        return *_collider;
    }
    if (_mesh) {
        return {_mesh->boundsMin, _mesh->boundsMax};
    }
    return {glm::vec3(0.0f), glm::vec3(0.0f)};
}

std::optional<float> BoardObject::IntersectRay(const Ray& ray) const {
    const auto [lo, hi] = Collider();
    // Refuses only a box with no size at all, such as the one returned without a mesh; a box flat
    // on one axis can still be hit.
    if (lo == hi) {
        return std::nullopt;
    }
    // Into local space, where the collider is an axis-aligned box. The direction keeps the
    // world's scale, so the slab distances stay world distances.
    const glm::mat4 toLocal = glm::inverse(LocalToWorld());
    const glm::vec3 origin(toLocal * glm::vec4(ray.origin, 1.0f));
    // At scale 2 the local direction of a unit ray is 0.5 long, so a face 1 local unit away gives
    // 1 / 0.5 = 2, its world distance.
    const glm::vec3 direction(toLocal * glm::vec4(ray.direction, 0.0f));
    // Starting at 0 drops a box behind the origin, whose farthest turns negative, and gives 0 when
    // the ray starts inside.
    float nearest = 0.0f;
    float farthest = std::numeric_limits<float>::max();
    for (int axis = 0; axis < 3; ++axis) {
        // A ray parallel to this pair of faces never crosses them, and dividing would give
        // infinity or NaN. It can hit only if it already runs between them.
        if (std::abs(direction[axis]) < 1e-9f) {
            if (origin[axis] < lo[axis] || origin[axis] > hi[axis]) {
                return std::nullopt;
            }
            continue;
        }
        float t0 = (lo[axis] - origin[axis]) / direction[axis];
        float t1 = (hi[axis] - origin[axis]) / direction[axis];
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        nearest = std::max(nearest, t0);
        farthest = std::min(farthest, t1);
        if (nearest > farthest) {
            return std::nullopt;
        }
    }
    return nearest;
}

glm::vec3 BoardObject::AnchorPosition(std::string_view name) const {
    const auto found = _anchors.find(name);
    return found != _anchors.end() ? TransformPoint(found->second) : Position();
}

}  // namespace Whitmoor::Platform::Engine::Board
