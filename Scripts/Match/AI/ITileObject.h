#pragma once
// What the AI needs of a board tile object: the tile record it shows. The match scene's tile
// objects implement it, so the rules library knows nothing of the engine.
#include "Scripts/Match/Entities/TileEntity.h"

namespace Whitmoor::Scripts::Match::AI {

class ITileObject {
public:
    virtual ~ITileObject() = default;
    virtual const Entities::TileEntity& GetTileEntity() const = 0;
};

}  // namespace Whitmoor::Scripts::Match::AI
