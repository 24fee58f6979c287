#pragma once
// A board coordinate: X grows to the right, Z away from the viewer.
#include <glm/vec3.hpp>

namespace Whitmoor::Scripts::Match::Entities {

struct PositionEntity {
    int X = 0;
    int Z = 0;

    PositionEntity Clone() const { return *this; }
    // (2X - 4, 0, 2Z - 3): one board step is two world units.
    glm::vec3 GetWorldPosition() const;
    bool IsSamePosition(const PositionEntity& other) const;
    // One of the eight surrounding squares, diagonals included; never the same square.
    bool IsAdjacentPosition(const PositionEntity& other) const;

    friend bool operator==(const PositionEntity&, const PositionEntity&) = default;
};

}  // namespace Whitmoor::Scripts::Match::Entities
