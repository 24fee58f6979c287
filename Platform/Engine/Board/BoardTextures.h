#pragma once
// The pictures the board's meshes and effects are drawn with: the city-block top of a tile, the
// crime scene under it, a lamp's soft glow and a wisp of fog. Any of them may be empty (no
// assets, tests): faces then keep their plain colours and glows and fog are left out.

#include "Platform/Engine/Render/Sprite.h"

namespace Whitmoor::Platform::Engine::Board {

struct BoardTextures {
    Sprite tileTop;
    Sprite tileCrime;
    Sprite glow;
    Sprite fog;
};

}  // namespace Whitmoor::Platform::Engine::Board
