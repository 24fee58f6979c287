#pragma once
// The pictures the board's meshes and effects are drawn with: the city-block top of a tile, the
// crime scene under it, a lamp's soft glow and a wisp of fog. Any of them may be empty (no
// assets, tests): faces then keep their plain colours and glows and fog are left out.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/Engine/Render/Sprite.h"

namespace Whitmoor::Platform::Engine::Board {

// A wisp of fog is laid on the CPU (FogLayer): its alpha, row by row, `size` texels square.
struct FogCoverage {
    int size = 0;
    std::vector<std::uint8_t> alpha;
    bool IsEmpty() const {
        return size <= 0 || alpha.size() != static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
    }
};

struct BoardTextures {
    Sprite tileTop;
    Sprite tileCrime;
    Sprite glow;
    FogCoverage fog;
};

}  // namespace Whitmoor::Platform::Engine::Board
