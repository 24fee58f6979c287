/*
 * Draws whole-second pauses and finds a board's highest Z. The overloads without a source only
 * create one and forward to the others, so each range is written in a single place.
 */
#include "Scripts/Match/Common/Util.h"

#include <algorithm>

#include "Scripts/Common/WhitmoorException.h"

namespace Whitmoor::Scripts::Match::Common {

using Scripts::Common::Random::IRandomSource;
using Scripts::Common::Random::MakeClockSeededRandom;

int Util::GetRandomInterval(IRandomSource& random) {
    return random.Range(7, 10);
}

int Util::GetRandomInterval() {
    // The temporary generator lives until the full expression ends, long enough for the draw.
    return GetRandomInterval(*MakeClockSeededRandom());
}

int Util::GetForceSkipInterval(IRandomSource& random) {
    return random.Range(3, 7);
}

int Util::GetForceSkipInterval() {
    return GetForceSkipInterval(*MakeClockSeededRandom());
}

int Util::GetMaxPosZFromTiles(const std::vector<Entities::TileEntity>& tiles) {
    // On an empty vector max_element returns end(), which must not be dereferenced below.
    if (tiles.empty()) {
        throw Scripts::Common::WhitmoorException("tiles must not be empty");
    }
    const auto highest = std::max_element(
        tiles.begin(), tiles.end(), [](const auto& a, const auto& b) { return a.Position.Z < b.Position.Z; });
    return highest->Position.Z;
}

}  // namespace Whitmoor::Scripts::Match::Common
