#pragma once
// Draws the frame on an SDL renderer (a window's, or the software renderer of the headless
// surface) in canvas units: quads of textures or colour, with clipping. Main thread only.

#include <SDL2/SDL.h>

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "Platform/Engine/Core/Color.h"
#include "Platform/Engine/Core/Rect.h"
#include "Platform/Engine/Render/CanvasScaler.h"
#include "Platform/Engine/Render/SurfacePtr.h"

namespace Whitmoor::Platform::Engine {

// Corners of a quad in canvas space: bottom-left, bottom-right, top-right, top-left.
using Quad = std::array<glm::vec2, 4>;

class Renderer {
public:
    Renderer(SDL_Renderer* renderer, glm::vec2 referenceSize);
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    SDL_Renderer* Raw() const { return _renderer; }
    const CanvasScaler& Scaler() const { return _scaler; }
    glm::ivec2 OutputSize() const { return _scaler.OutputSize(); }

    // Reads the output size (the window may have been resized) and clears to the colour.
    void BeginFrame(Color background);

    // `source` null: the whole texture. Axis-aligned quads are copied (crisp, fast); others are
    // drawn as two triangles.
    void DrawQuad(SDL_Texture* texture, const SDL_Rect* source, const Quad& quad, Color tint);
    void FillQuad(const Quad& quad, Color color);
    // Triangles in pixel space, for shapes made of many pieces (nine-slice images, fills).
    // `opaque`: triangles whose colours (and texture, if any) are all fully opaque, drawn without
    // blending: the same pixels, far cheaper in the software renderer (which blends each untextured
    // triangle through a surface of its own).
    void DrawTriangles(SDL_Texture* texture, const std::vector<SDL_Vertex>& vertices,
                       const std::vector<int>& indices, bool opaque = false);
    // A texture region copied to a pixel rectangle, tinted (camera-facing sprites of the board).
    void CopyPixels(SDL_Texture* texture, const SDL_Rect* source, const SDL_FRect& pixels, SDL_Color tint);
    // A pixel rectangle filled with an opaque colour, without blending.
    void FillPixels(const SDL_Rect& pixels, SDL_Color color);

    // Clipping to canvas rectangles; nested clips intersect.
    void PushClip(const Rect& canvasRect);
    void PopClip();
    // The current clip in canvas space; the whole canvas when there is none.
    bool IsClipped() const { return !_clips.empty(); }

    // The surface a software renderer draws the output into (headless, or a window's pixels), so
    // that a full-view effect can blend into its pixels itself, far faster than through copies.
    // `OutputPixels` gives it, with every queued drawing done, only while the output itself is the
    // target and the surface is 32-bit RGB with or without alpha; null otherwise (a GPU renderer,
    // a target texture).
    void SetOutputSurface(SDL_Surface* surface) { _outputSurface = surface; }
    SDL_Surface* OutputPixels();
    // The current clip in pixels; the whole output when there is none.
    SDL_Rect ClipPixels() const;

    std::shared_ptr<SDL_Texture> CreateTexture(SDL_Surface* surface) const;
    // Whether every pixel of the texture is fully opaque (reads it back: for loading, not frames).
    bool IsOpaque(SDL_Texture* texture);
    // The texture's pixels as they are, ARGB8888 (for loading, not frames); null when they cannot
    // be read.
    SurfacePtr ReadPixels(SDL_Texture* texture);

    // Draw calls issued since BeginFrame (benchmarks and tests).
    std::size_t DrawCalls() const { return _drawCalls; }

    static SDL_Color ToSdl(Color color);

private:
    void ApplyClip();

    SDL_Renderer* _renderer;
    CanvasScaler _scaler;
    std::vector<SDL_Rect> _clips;
    SDL_Surface* _outputSurface = nullptr;
    std::size_t _drawCalls = 0;
};

}  // namespace Whitmoor::Platform::Engine
