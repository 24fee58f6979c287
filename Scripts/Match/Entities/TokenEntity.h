#pragma once
// A player's detective token where it stands now; Identity is copied from the owner on placement.
#include <string>

#include "Scripts/Match/Entities/PositionEntity.h"

namespace Whitmoor::Scripts::Match::Entities {

struct TokenEntity {
    std::string PlayerId;
    PositionEntity Position;
    std::string Identity;

    TokenEntity Clone() const { return *this; }
    friend bool operator==(const TokenEntity&, const TokenEntity&) = default;
};

}  // namespace Whitmoor::Scripts::Match::Entities
