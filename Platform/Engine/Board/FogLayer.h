#pragma once
// Lays the fog's puffs over the board: their coverage is summed on the CPU at half the view's
// resolution, then spread back to full size and blended over the view: straight into the output's
// pixels where the renderer draws into a surface (headless), else through one picture copied in a
// few plain bands. Every puff has the one colour of the fog, so laying them one over another in
// turn is the same as laying that colour once at their combined alpha; and soft mist loses nothing
// at half resolution. The software renderer's tinted, scaled copy of each puff cost several times
// as much per pixel. Keeps its buffers and picture between frames. Main thread only.

#include <SDL2/SDL.h>

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "Platform/Engine/Board/BoardTextures.h"
#include "Platform/Engine/Render/TextureSlot.h"

namespace Whitmoor::Platform::Engine {
class Renderer;
}  // namespace Whitmoor::Platform::Engine

namespace Whitmoor::Platform::Engine::Board {

class FogLayer {
public:
    // Starts a frame over a view of that many pixels; clears what the last frame laid.
    void Begin(glm::ivec2 viewSize);
    // A puff over `pixels` (relative to the view's top left), the inner `window` of the coverage
    // (in texels) spread over it, at most `alpha` opaque.
    void Add(const FogCoverage& coverage, const SDL_Rect& window, const SDL_FRect& pixels, float alpha);
    // Blends the fog, in `color`, over the view whose top left is at `origin` on the output.
    void Draw(Renderer& renderer, glm::ivec2 origin, SDL_Color color);

    // Of the last Draw (tests): output pixels copied.
    std::size_t PixelsDrawn() const { return _pixelsDrawn; }

private:
    // Output row `y`, columns [left, right), into `_row` as bytes of alpha.
    void SpreadRow(int y, int left, int right);
    // The output columns that the puffs may touch in rows [bandTop, bandBottom); false for none.
    bool Bounds(int bandTop, int bandBottom, int& left, int& right) const;
    void BlendInto(SDL_Surface* output, const SDL_Rect& clip, glm::ivec2 origin, SDL_Color color);

    glm::ivec2 _view{0, 0};
    glm::ivec2 _half{0, 0};
    // Combined alpha of each half-resolution pixel, 0..1.
    std::vector<float> _alpha;
    // Per half-resolution row, the columns [first, last) that any puff touched; first >= last for none.
    std::vector<glm::ivec2> _spans;
    std::vector<int> _columns;
    // One output row's values, spread down from the two half rows around it, and as bytes.
    std::vector<float> _blended;
    std::vector<std::uint8_t> _row;
    TextureSlot _picture;
    std::size_t _pixelsDrawn = 0;
};

}  // namespace Whitmoor::Platform::Engine::Board
