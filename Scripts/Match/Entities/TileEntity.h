#pragma once
// One board square; a crime tile never again takes a token or a crime.
#include "Scripts/Match/Entities/PositionEntity.h"

namespace Whitmoor::Scripts::Match::Entities {

struct TileEntity {
    PositionEntity Position;
    bool IsCrime = false;

    TileEntity Clone() const { return *this; }
    friend bool operator==(const TileEntity&, const TileEntity&) = default;
};

}  // namespace Whitmoor::Scripts::Match::Entities
