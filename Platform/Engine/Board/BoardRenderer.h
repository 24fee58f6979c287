#pragma once
// Draws a BoardScene into a rectangle of the canvas with SDL_RenderGeometry: the sky, then every
// part of every mesh, the lamps' glows and the fog, far to near. Faces turned away are skipped;
// whatever lies flat on the ground (the tiles' blocks) goes first, so nothing standing on the
// board is ever painted over by the ground it stands on. Keeps its buffers between frames.
// Main thread only.

#include <SDL2/SDL.h>

#include <array>
#include <cstddef>
#include <vector>

#include "Platform/Engine/Core/Rect.h"

namespace Whitmoor::Platform::Engine {
class Renderer;
}  // namespace Whitmoor::Platform::Engine

namespace Whitmoor::Platform::Engine::Board {

class BoardScene;

class BoardRenderer {
public:
    // Sets the camera's viewport to the rectangle's size (canvas units) and draws.
    void Draw(BoardScene& scene, Renderer& renderer, const Rect& canvasRect);

    // Of the last frame (tests, benchmarks).
    std::size_t TrianglesDrawn() const { return _trianglesDrawn; }
    std::size_t Batches() const { return _batches; }

private:
    struct Triangle {
        std::array<SDL_Vertex, 3> vertices;
        SDL_Texture* texture;
    };
    struct Item {
        int layer;
        float depth;
        std::size_t first;
        std::size_t count;
    };

    void Flush(Renderer& renderer, SDL_Texture* texture);

    std::vector<Triangle> _triangles;
    std::vector<Item> _items;
    std::vector<SDL_Vertex> _batchVertices;
    std::vector<int> _batchIndices;
    std::size_t _trianglesDrawn = 0;
    std::size_t _batches = 0;
};

}  // namespace Whitmoor::Platform::Engine::Board
