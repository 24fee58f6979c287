/*
 * Maps board squares to world space and compares them by their coordinates alone.
 */
#include "Scripts/Match/Entities/PositionEntity.h"

#include <cstdlib>

namespace Whitmoor::Scripts::Match::Entities {

glm::vec3 PositionEntity::GetWorldPosition() const {
    // X = 2, Z = 1 gives (0, 0, -1).
    return {static_cast<float>(2 * X - 4), 0.0f, static_cast<float>(2 * Z - 3)};
}

bool PositionEntity::IsSamePosition(const PositionEntity& other) const {
    return X == other.X && Z == other.Z;
}

bool PositionEntity::IsAdjacentPosition(const PositionEntity& other) const {
    // From (1, 1), the square (2, 2) is adjacent and (3, 1) is not.
    return !IsSamePosition(other) && std::abs(X - other.X) <= 1 && std::abs(Z - other.Z) <= 1;
}

}  // namespace Whitmoor::Scripts::Match::Entities
