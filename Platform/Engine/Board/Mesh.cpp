/*
 * Counts a mesh's triangles and derives its bounds and part centres from their corners;
 * ComputeBounds must run again after the triangles change.
 */
#include "Platform/Engine/Board/Mesh.h"

#include <limits>

namespace Whitmoor::Platform::Engine::Board {

std::size_t Mesh::TriangleCount() const {
    std::size_t count = 0;
    for (const auto& part : parts) {
        count += part.triangles.size();
    }
    return count;
}

void Mesh::ComputeBounds() {
    // Starting inside out lets the first corner replace both extremes.
    glm::vec3 low(std::numeric_limits<float>::max());
    glm::vec3 high(std::numeric_limits<float>::lowest());
    bool any = false;
    for (auto& part : parts) {
        glm::vec3 partLow(std::numeric_limits<float>::max());
        glm::vec3 partHigh(std::numeric_limits<float>::lowest());
        for (const auto& triangle : part.triangles) {
            for (const auto& p : triangle.points) {
                partLow = glm::min(partLow, p);
                partHigh = glm::max(partHigh, p);
            }
        }
        // An empty part still holds the inside-out extremes, so it keeps its old centre and stays
        // out of the mesh's bounds.
        if (!part.triangles.empty()) {
            part.center = (partLow + partHigh) * 0.5f;
            low = glm::min(low, partLow);
            high = glm::max(high, partHigh);
            any = true;
        }
    }
    // Without triangles the bounds collapse to the origin.
    boundsMin = any ? low : glm::vec3(0.0f);
    boundsMax = any ? high : glm::vec3(0.0f);
}

}  // namespace Whitmoor::Platform::Engine::Board
