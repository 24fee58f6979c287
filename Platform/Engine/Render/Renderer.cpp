/*
 * Draws textured and filled quads, triangle lists and plain pixel rectangles through an SDL
 * renderer. Quads and clips arrive in canvas units and are converted by the scaler, whose output
 * size BeginFrame refreshes, so BeginFrame comes before a frame's drawing. Axis-aligned quads are
 * snapped to whole pixels and use SDL's rectangle calls; other quads go through DrawTriangles. The
 * renderer's draw blend mode rests at BLEND, and functions that change it put it back. Texture
 * colour and alpha modulation is not put back after a draw; the drawing functions set what they
 * need beforehand.
 */
#include "Platform/Engine/Render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace Whitmoor::Platform::Engine {

namespace {

// In output pixels: edges that are off by less than a hundredth of a pixel still count as
// straight, which absorbs float error from the canvas conversion.
constexpr float AxisEpsilon = 0.01f;

// Clamps first, so out-of-range colours saturate instead of wrapping in the byte. 0.5 gives 127.5,
// which rounds to 128.
Uint8 ToByte(float value) {
    return static_cast<Uint8>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

Quad ToPixels(const CanvasScaler& scaler, const Quad& quad) {
    Quad p;
    for (std::size_t i = 0; i < 4; ++i) {
        p[i] = scaler.CanvasToPixel(quad[i]);
    }
    return p;
}

// p: bottom-left, bottom-right, top-right, top-left, in pixels with Y down.
bool IsAxisAligned(const Quad& p) {
    // Just the alignment of the edges is compared, not their order, so a mirrored quad passes and
    // DrawQuad turns it into a flip. A quad turned by 90 degrees fails, because its bottom corners
    // then differ in y.
    return std::abs(p[0].y - p[1].y) < AxisEpsilon && std::abs(p[2].y - p[3].y) < AxisEpsilon &&
           std::abs(p[0].x - p[3].x) < AxisEpsilon && std::abs(p[1].x - p[2].x) < AxisEpsilon;
}

// Whole-pixel left, top, right, bottom of an axis-aligned quad; none when it covers no pixel.
std::optional<std::array<float, 4>> RoundedBounds(const Quad& p) {
    // min and max make the bounds independent of mirroring. Edges are rounded rather than sizes,
    // so two quads sharing an edge at 20.6 both place it at 21 and leave no gap. A sliver from
    // 10.6 to 11.4 rounds to 11 on both sides and is dropped.
    const float left = std::round(std::min(p[3].x, p[2].x));
    const float right = std::round(std::max(p[3].x, p[2].x));
    const float top = std::round(std::min(p[3].y, p[0].y));
    const float bottom = std::round(std::max(p[3].y, p[0].y));
    if (right <= left || bottom <= top) {
        return std::nullopt;
    }
    return std::array<float, 4>{left, top, right, bottom};
}

}  // namespace

Renderer::Renderer(SDL_Renderer* renderer, glm::vec2 referenceSize)
    : _renderer(renderer), _scaler(referenceSize) {
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
}

SDL_Color Renderer::ToSdl(Color color) {
    return SDL_Color{ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)};
}

void Renderer::BeginFrame(Color background) {
    int w = 0;
    int h = 0;
    // Asked anew each frame, so a resized output takes effect here and the canvas mapping follows.
    SDL_GetRendererOutputSize(_renderer, &w, &h);
    _scaler.SetOutputSize({w, h});
    // Dropping leftover clips keeps an unmatched PushClip from cutting into the next frame.
    _clips.clear();
    SDL_RenderSetClipRect(_renderer, nullptr);
    const SDL_Color c = ToSdl(background);
    // The background's alpha is ignored; the frame is cleared to an opaque colour.
    SDL_SetRenderDrawColor(_renderer, c.r, c.g, c.b, 255);
    SDL_RenderClear(_renderer);
    _drawCalls = 0;
}

void Renderer::DrawQuad(SDL_Texture* texture, const SDL_Rect* source, const Quad& quad, Color tint) {
    if (texture == nullptr || tint.a <= 0.0f) {
        return;
    }
    const Quad p = ToPixels(_scaler, quad);
    const SDL_Color c = ToSdl(tint);
    if (IsAxisAligned(p)) {
        const auto bounds = RoundedBounds(p);
        if (!bounds) {
            return;
        }
        const auto [left, top, right, bottom] = *bounds;
        int flip = SDL_FLIP_NONE;
        // p[3] is the top-left corner and p[2] the top-right, so a top-right further left means
        // the quad is mirrored.
        if (p[2].x < p[3].x) {
            flip |= SDL_FLIP_HORIZONTAL;
        }
        // Pixel Y grows downwards, so the bottom corner normally has the larger y; a smaller one
        // means the picture is upside down.
        if (p[0].y < p[3].y) {
            flip |= SDL_FLIP_VERTICAL;
        }
        SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(texture, c.a);
        SDL_FRect dst{left, top, right - left, bottom - top};
        // A copy meant to be the source's size (a text picture) is made exactly that size: rounding
        // both edges could stretch it by a pixel, blurring it and sending the software renderer
        // down its slow scaling path. Pieces that are really scaled keep their rounded edges, so
        // that neighbouring pieces still meet.
        int sourceWidth = 0;
        int sourceHeight = 0;
        if (source != nullptr) {
            sourceWidth = source->w;
            sourceHeight = source->h;
        } else {
            SDL_QueryTexture(texture, nullptr, nullptr, &sourceWidth, &sourceHeight);
        }
        const float exactWidth = std::abs(p[2].x - p[3].x);
        const float exactHeight = std::abs(p[0].y - p[3].y);
        // Both sizes must match. Edges at 10.48 and 110.51 round to 10 and 111, which is 101 wide,
        // but the exact width of 100.03 is within 0.05 of a 100-pixel source, so the copy is made
        // 100 wide.
        if (std::abs(exactWidth - static_cast<float>(sourceWidth)) < 0.05f &&
            std::abs(exactHeight - static_cast<float>(sourceHeight)) < 0.05f) {
            dst.w = static_cast<float>(sourceWidth);
            dst.h = static_cast<float>(sourceHeight);
        }
        if (flip == SDL_FLIP_NONE) {
            SDL_RenderCopyF(_renderer, texture, source, &dst);
        } else {
            SDL_RenderCopyExF(_renderer, texture, source, &dst, 0.0, nullptr,
                              static_cast<SDL_RendererFlip>(flip));
        }
        ++_drawCalls;
        return;
    }
    int tw = 0;
    int th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    const SDL_Rect whole{0, 0, tw, th};
    const SDL_Rect& s = source != nullptr ? *source : whole;
    // Geometry takes texture coordinates as fractions of the whole texture. A source at x 32, 32
    // wide, in a texture 128 wide gives 0.25 to 0.5.
    const float u0 = static_cast<float>(s.x) / static_cast<float>(tw);
    const float u1 = static_cast<float>(s.x + s.w) / static_cast<float>(tw);
    const float v0 = static_cast<float>(s.y) / static_cast<float>(th);
    const float v1 = static_cast<float>(s.y + s.h) / static_cast<float>(th);
    // The bottom corners take v1, because texture rows count downwards from the top.
    const std::vector<SDL_Vertex> vertices{{{p[0].x, p[0].y}, c, {u0, v1}},
                                           {{p[1].x, p[1].y}, c, {u1, v1}},
                                           {{p[2].x, p[2].y}, c, {u1, v0}},
                                           {{p[3].x, p[3].y}, c, {u0, v0}}};
    // Two triangles that share the diagonal from corner 0 to corner 2.
    static const std::vector<int> indices{0, 1, 2, 0, 2, 3};
    DrawTriangles(texture, vertices, indices);
}

void Renderer::FillQuad(const Quad& quad, Color color) {
    if (color.a <= 0.0f) {
        return;
    }
    const Quad p = ToPixels(_scaler, quad);
    const SDL_Color c = ToSdl(color);
    if (IsAxisAligned(p)) {
        const auto bounds = RoundedBounds(p);
        if (!bounds) {
            return;
        }
        const auto [left, top, right, bottom] = *bounds;
        // Opaque fills need no blending, which the software renderer does pixel by pixel.
        SDL_SetRenderDrawBlendMode(_renderer, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(_renderer, c.r, c.g, c.b, c.a);
        const SDL_FRect rect{left, top, right - left, bottom - top};
        SDL_RenderFillRectF(_renderer, &rect);
        // Later draws without a texture expect blending, so it is switched back on even after an
        // opaque fill.
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
        ++_drawCalls;
        return;
    }
    // There is no texture, so the texture coordinates have no effect and stay zero.
    const std::vector<SDL_Vertex> vertices{{{p[0].x, p[0].y}, c, {0, 0}},
                                           {{p[1].x, p[1].y}, c, {0, 0}},
                                           {{p[2].x, p[2].y}, c, {0, 0}},
                                           {{p[3].x, p[3].y}, c, {0, 0}}};
    static const std::vector<int> indices{0, 1, 2, 0, 2, 3};
    DrawTriangles(nullptr, vertices, indices);
}

// Vertices are already in output pixels and are not passed through the scaler; callers convert
// first, as DrawQuad and FillQuad do. An empty vertex list draws nothing and is not counted as a
// draw call.
void Renderer::DrawTriangles(SDL_Texture* texture, const std::vector<SDL_Vertex>& vertices,
                             const std::vector<int>& indices, bool opaque) {
    if (vertices.empty()) {
        return;
    }
    if (texture != nullptr) {
        // Vertex colours tint geometry; a copy's leftover modulation must not apply twice.
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
    }
    // SDL refuses texture coordinates a rounding error outside 0..1.
    std::vector<SDL_Vertex> clamped = vertices;
    for (auto& vertex : clamped) {
        vertex.tex_coord.x = std::clamp(vertex.tex_coord.x, 0.0f, 1.0f);
        vertex.tex_coord.y = std::clamp(vertex.tex_coord.y, 0.0f, 1.0f);
    }
    // Textured geometry blends by the texture's own mode and untextured geometry by the renderer's
    // draw mode, so `opaque` has to switch whichever one applies. The texture's earlier mode is
    // saved here, since the texture is shared with other draws.
    SDL_BlendMode textureBlend = SDL_BLENDMODE_BLEND;
    if (opaque) {
        if (texture != nullptr) {
            SDL_GetTextureBlendMode(texture, &textureBlend);
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        } else {
            SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
        }
    }
    SDL_RenderGeometry(_renderer, texture, clamped.data(), static_cast<int>(clamped.size()), indices.data(),
                       static_cast<int>(indices.size()));
    if (opaque) {
        if (texture != nullptr) {
            SDL_SetTextureBlendMode(texture, textureBlend);
        } else {
            SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
        }
    }
    ++_drawCalls;
}

// Takes output pixels and skips both the canvas conversion and the rounding of DrawQuad, so the
// caller decides the exact placement. The current clip still applies, as SDL enforces it.
void Renderer::CopyPixels(SDL_Texture* texture, const SDL_Rect* source, const SDL_FRect& pixels,
                          SDL_Color tint) {
    if (texture == nullptr || tint.a == 0 || pixels.w <= 0.0f || pixels.h <= 0.0f) {
        return;
    }
    SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(texture, tint.a);
    SDL_RenderCopyF(_renderer, texture, source, &pixels);
    ++_drawCalls;
}

// Overwrites what is below: blending is off and the colour's alpha is replaced by 255.
void Renderer::FillPixels(const SDL_Rect& pixels, SDL_Color color) {
    if (pixels.w <= 0 || pixels.h <= 0) {
        return;
    }
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, color.r, color.g, color.b, 255);
    SDL_RenderFillRect(_renderer, &pixels);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    ++_drawCalls;
}

void Renderer::PushClip(const Rect& canvasRect) {
    // Canvas rectangles have their origin at the lower left; pixel rectangles at the top left.
    const glm::vec2 a = _scaler.CanvasToPixel({canvasRect.x, canvasRect.y + canvasRect.height});
    const glm::vec2 b = _scaler.CanvasToPixel({canvasRect.x + canvasRect.width, canvasRect.y});
    // Rounds outwards, so a pixel the clip touches in part is still drawn: edges at 10.3 and 20.2
    // become 10 and 21, a width of 11. A negative size ends up as 0 through the max below.
    SDL_Rect rect{static_cast<int>(std::floor(a.x)), static_cast<int>(std::floor(a.y)), 0, 0};
    rect.w = std::max(0, static_cast<int>(std::ceil(b.x)) - rect.x);
    rect.h = std::max(0, static_cast<int>(std::ceil(b.y)) - rect.y);
    // Intersecting with the current top means an entry already includes all its outer clips.
    // PopClip can therefore go back to the previous entry without recomputing anything.
    if (!_clips.empty()) {
        SDL_Rect clipped{0, 0, 0, 0};
        if (!SDL_IntersectRect(&rect, &_clips.back(), &clipped)) {
            // Clips that do not overlap are stored as an empty rectangle, and clips pushed inside
            // it come out empty as well.
            clipped = SDL_Rect{0, 0, 0, 0};
        }
        rect = clipped;
    }
    _clips.push_back(rect);
    ApplyClip();
}

void Renderer::PopClip() {
    // A pop without a matching push changes nothing; ApplyClip then leaves the output unclipped.
    if (!_clips.empty()) {
        _clips.pop_back();
    }
    ApplyClip();
}

void Renderer::ApplyClip() {
    if (_clips.empty()) {
        SDL_RenderSetClipRect(_renderer, nullptr);
        return;
    }
    // Works on a copy, so the stack keeps the true empty rectangle for later intersections and for
    // ClipPixels.
    SDL_Rect rect = _clips.back();
    if (rect.w <= 0 || rect.h <= 0) {
        // SDL treats an empty rectangle as "no clip"; a one-pixel clip far off the output draws nothing.
        rect = SDL_Rect{-10, -10, 1, 1};
    }
    SDL_RenderSetClipRect(_renderer, &rect);
}

// Gives direct access to the output's 32-bit pixels, or null when there is no such surface, its
// format differs, or drawing currently goes to a texture instead of the output. The surface stays
// owned elsewhere, so the caller must not free it.
SDL_Surface* Renderer::OutputPixels() {
    // A window's pixels may leave the alpha byte unused: nothing drawn reads it back.
    if (_outputSurface == nullptr ||
        (_outputSurface->format->format != SDL_PIXELFORMAT_ARGB8888 &&
         _outputSurface->format->format != SDL_PIXELFORMAT_RGB888) ||
        SDL_GetRenderTarget(_renderer) != nullptr) {
        return nullptr;
    }
    // SDL may still hold queued draws; flushing them first keeps direct pixel access in order with
    // earlier drawing.
    SDL_RenderFlush(_renderer);
    return _outputSurface;
}

SDL_Rect Renderer::ClipPixels() const {
    const glm::ivec2 size = OutputSize();
    return _clips.empty() ? SDL_Rect{0, 0, size.x, size.y} : _clips.back();
}

// Reads the whole texture back and scans it, which is slow, so the answer is best kept rather than
// asked for per draw. A texture that cannot be read counts as not opaque, which leaves blending on
// for a caller that relies on it.
bool Renderer::IsOpaque(SDL_Texture* texture) {
    const SurfacePtr pixels = ReadPixels(texture);
    if (!pixels) {
        return false;
    }
    for (int y = 0; y < pixels->h; ++y) {
        // The pitch is in bytes and may exceed four times the width, so the row address is
        // computed in bytes before the cast.
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pixels->pixels) + y * pixels->pitch);
        // ARGB8888 keeps alpha in the top byte, so 0x80FFFFFF yields 0x80 and ends the scan.
        if (!std::all_of(row, row + pixels->w, [](Uint32 p) { return (p >> 24) == 0xFF; })) {
            return false;
        }
    }
    return true;
}

// SDL reads pixels from a render target, not from an arbitrary texture, so the texture is first
// drawn into a temporary target of the same size and read from there. The texture's modes and the
// previous target are put back, so this may run between other draws.
SurfacePtr Renderer::ReadPixels(SDL_Texture* texture) {
    int w = 0;
    int h = 0;
    if (texture == nullptr || SDL_QueryTexture(texture, nullptr, nullptr, &w, &h) != 0 || w <= 0 || h <= 0) {
        return nullptr;
    }
    SurfacePtr pixels(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    SDL_Texture* copy =
        SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!pixels || copy == nullptr) {
        // Either allocation may have failed; the temporary texture is a raw pointer and has to be
        // destroyed by hand.
        if (copy != nullptr) {
            SDL_DestroyTexture(copy);
        }
        return nullptr;
    }
    SDL_Texture* previous = SDL_GetRenderTarget(_renderer);
    bool read = false;
    if (SDL_SetRenderTarget(_renderer, copy) == 0) {
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
        SDL_GetTextureBlendMode(texture, &blend);
        Uint8 r = 255;
        Uint8 g = 255;
        Uint8 b = 255;
        Uint8 a = 255;
        SDL_GetTextureColorMod(texture, &r, &g, &b);
        SDL_GetTextureAlphaMod(texture, &a);
        // With blending off, here and on the texture below, and neutral modulation, the copy
        // receives the stored colour and alpha unchanged instead of a mix with the cleared target.
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 0);
        SDL_RenderClear(_renderer);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        SDL_RenderCopy(_renderer, texture, nullptr, nullptr);
        SDL_SetTextureBlendMode(texture, blend);
        SDL_SetTextureColorMod(texture, r, g, b);
        SDL_SetTextureAlphaMod(texture, a);
        // Has to happen while `copy` is still the render target, since SDL reads from the current
        // one.
        read = SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels->pixels,
                                    pixels->pitch) == 0;
        // Goes back to the earlier target before `copy` is destroyed.
        SDL_SetRenderTarget(_renderer, previous);
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    }
    SDL_DestroyTexture(copy);
    return read ? std::move(pixels) : nullptr;
}

// Returns null for a null surface or a failed upload. The surface is not freed and stays with the
// caller. The last shared owner destroys the texture, which has to happen before the SDL renderer
// is destroyed, because that frees its textures too.
std::shared_ptr<SDL_Texture> Renderer::CreateTexture(SDL_Surface* surface) const {
    if (surface == nullptr) {
        return nullptr;
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(_renderer, surface);
    if (texture == nullptr) {
        return nullptr;
    }
    // Set explicitly, because a texture made from a surface takes over the surface's blend mode,
    // and with blending off its alpha would have no effect.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return std::shared_ptr<SDL_Texture>(texture, SDL_DestroyTexture);
}

}  // namespace Whitmoor::Platform::Engine
