#pragma once
// The sound effects and the music of the game, stored as 32-bit integers.

#include <cstdint>

namespace Whitmoor::Scripts::Common::Shell {

enum class SEType : std::int32_t {
    Blood = 0,
    HorrorPiano = 1,
    Typing = 2,
    FallDown = 3,
    YourTurn = 4,
    Impact = 5,
    Win = 6,
    Lose = 7,
    RankUp = 8,
};

enum class BGMType : std::int32_t {
    Title = 0,
    MatchLowTempo = 1,
    MatchUpTempo = 2,
    Wind = 3,
    // Only as "no next music" after a fade-out.
    None = 4,
};

}  // namespace Whitmoor::Scripts::Common::Shell
