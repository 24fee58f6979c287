#pragma once
// The board's two looks, built from simple solids: a tile is a thick stone block whose top is a
// small city block (streets meeting at a square, houses with lit windows, lamps, trees) and whose
// underside shows the crime scene; a detective token is a meeple-like figure in a bowler hat on a
// brass base, in its seat's colour. Meshes are made once per look and shared.

#include <memory>

#include <glm/glm.hpp>

#include "Platform/Engine/Board/BoardTextures.h"
#include "Platform/Engine/Board/Mesh.h"

namespace Whitmoor::Platform::Engine::Board {

class BoardMeshes {
public:
    // Half the width of a tile's block (tiles stand two units apart), and its thickness below the
    // ground at y 0.
    static constexpr float TileHalfSize = 0.92f;
    static constexpr float TileThickness = 0.42f;
    // The token's height, to the top of its hat.
    static constexpr float TokenHeight = 0.9f;
    // How many different city blocks there are.
    static constexpr int TileVariants = 6;

    // `variant` picks the houses (any number; taken modulo the variants).
    static Mesh Tile(int variant, const BoardTextures& textures);
    static Mesh Token(glm::vec3 color);
};

}  // namespace Whitmoor::Platform::Engine::Board
