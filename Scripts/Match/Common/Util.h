#pragma once
// Random pauses of the match scene and small board helpers. The overloads without a source draw
// from a fresh clock-seeded generator, as every scene decision does; tests pass their own.
#include <vector>

#include "Scripts/Common/Random/IRandomSource.h"
#include "Scripts/Match/Entities/TileEntity.h"

namespace Whitmoor::Scripts::Match::Common {

class Util {
public:
    // Whole seconds in [7, 10): how long an AI Jack pauses at night before its crime is shown.
    static int GetRandomInterval(Scripts::Common::Random::IRandomSource& random);
    static int GetRandomInterval();
    // Whole seconds in [3, 7): how long the night shows that Jack cannot act before the forced skip.
    static int GetForceSkipInterval(Scripts::Common::Random::IRandomSource& random);
    static int GetForceSkipInterval();
    // The largest Z of the tiles; an empty board throws WhitmoorException.
    static int GetMaxPosZFromTiles(const std::vector<Entities::TileEntity>& tiles);
};

}  // namespace Whitmoor::Scripts::Match::Common
