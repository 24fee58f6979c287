#pragma once
// Draws triangles straight into an ARGB8888 surface on the CPU, within a clip rectangle: a colour
// per vertex shaded across the face, optionally modulating a texture sampled at the nearest texel,
// written over the pixels or blended over them. It makes the pixels the software renderer's
// SDL_RenderGeometry makes (corners on whole pixels, pixels taken by their centres, the top-left
// rule, the same byte maths), several times faster: it walks the spans of each row and steps the
// values along them, where SDL tests every pixel of the bounding box and divides six times for
// each one inside, then blends untextured faces through a surface of their own. Also fills
// rectangles, copies pictures and lays smoothly scaled, tinted copies. Used by the thread that owns
// the surface.

#include <SDL2/SDL.h>

#include <cstdint>
#include <vector>

namespace Whitmoor::Platform::Engine {

class TriangleRaster {
public:
    // `target` ARGB8888, locked by the caller where it must be; `clip` is cut to it. Null: nothing
    // is drawn.
    void SetTarget(SDL_Surface* target, const SDL_Rect& clip);
    const SDL_Rect& Clip() const { return _clip; }

    // Three vertices in pixels; `texture` ARGB8888 or null, its coordinates 0..1 over the whole of
    // it. `blend`: over the pixels at the face's alpha; else the face's pixels replace them.
    void Draw(const SDL_Vertex* vertices, const SDL_Surface* texture, bool blend);
    // An opaque rectangle.
    void Fill(const SDL_Rect& pixels, SDL_Color color);
    // The whole picture (ARGB8888) with its top left at `at`, replacing the pixels.
    void Copy(const SDL_Surface* picture, SDL_Point at);
    // `source` of `picture` scaled smoothly over `pixels`, its colour and alpha scaled by `tint`,
    // blended over the pixels.
    void CopyBlended(const SDL_Surface* picture, const SDL_Rect& source, const SDL_FRect& pixels,
                     SDL_Color tint);

private:
    struct Setup;
    template <bool Textured, bool Blend>
    void Spans(const Setup& setup, const SDL_Surface* texture);
    Uint32* Row(int y) const;

    SDL_Surface* _target = nullptr;
    SDL_Rect _clip{0, 0, 0, 0};
    // Per column of a scaled copy: the two source columns and the weight of the second.
    std::vector<int> _left;
    std::vector<int> _right;
    std::vector<std::uint32_t> _weight;
};

}  // namespace Whitmoor::Platform::Engine
