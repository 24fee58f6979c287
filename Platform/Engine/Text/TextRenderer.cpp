/*
 * Text is measured, laid out and drawn here through one glyph cache keyed by weight, size and code
 * point. Layout needs only advances, so GlyphOf measures a text-face glyph and marks it
 * unrendered; Bake later asks DrawnGlyph for the picture and composes the pictures into one
 * surface that becomes a texture. Bake must be given the layout made from the same text, weight
 * and size. The open faces are shared too: Font resizes a weight's face in place, so a pointer
 * from an earlier call follows the latest size.
 */
#include "Platform/Engine/Text/TextRenderer.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "Platform/Engine/Render/Renderer.h"

namespace Whitmoor::Platform::Engine {

namespace {

// The colour emoji face has one bitmap size; it is scaled to the text.
constexpr int EmojiNativeSize = 109;
// Text of 40 pixels gets emoji 46 pixels high.
constexpr float EmojiScale = 1.15f;

// Takes over the surface: the caller must go on with the returned pointer, since the old one is
// freed after a conversion. Null comes back for null input or a failed conversion.
SDL_Surface* ToArgb(SDL_Surface* surface) {
    if (surface == nullptr || surface->format->format == SDL_PIXELFORMAT_ARGB8888) {
        return surface;
    }
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(surface);
    return converted;
}

// Straight-alpha "over" of a glyph onto the text picture; white coverage is tinted on the way.
void Composite(SDL_Surface* target, const SDL_Surface* glyph, int left, int top, const Color* tint) {
    auto* dst = static_cast<Uint32*>(target->pixels);
    const auto* src = static_cast<const Uint32*>(glyph->pixels);
    const int dstPitch = target->pitch / 4;
    const int srcPitch = glyph->pitch / 4;
    const float tr = tint != nullptr ? tint->r : 1.0f;
    const float tg = tint != nullptr ? tint->g : 1.0f;
    const float tb = tint != nullptr ? tint->b : 1.0f;
    const float ta = tint != nullptr ? tint->a : 1.0f;
    for (int y = 0; y < glyph->h; ++y) {
        const int ty = top + y;
        if (ty < 0 || ty >= target->h) {
            continue;
        }
        for (int x = 0; x < glyph->w; ++x) {
            const int tx = left + x;
            if (tx < 0 || tx >= target->w) {
                continue;
            }
            const Uint32 s = src[y * srcPitch + x];
            const float sa = static_cast<float>(s >> 24) / 255.0f * ta;
            // Skipping empty pixels also keeps outA above zero for the division below.
            if (sa <= 0.0f) {
                continue;
            }
            const float sr = static_cast<float>((s >> 16) & 0xFF) * tr;
            const float sg = static_cast<float>((s >> 8) & 0xFF) * tg;
            const float sb = static_cast<float>(s & 0xFF) * tb;
            Uint32& d = dst[ty * dstPitch + tx];
            const float da = static_cast<float>(d >> 24) / 255.0f;
            const float outA = sa + da * (1.0f - sa);
            // On an empty pixel keep is 0 and the result is the glyph's colour with alpha sa. On
            // an opaque pixel with sa = 0.5, source 200 over target 100 gives 150.
            const float keep = da * (1.0f - sa);
            const auto mixChannel = [&](float source, int shift) {
                const float target = static_cast<float>((d >> shift) & 0xFF);
                return static_cast<Uint32>(
                    std::lround(std::clamp((source * sa + target * keep) / outA, 0.0f, 255.0f)));
            };
            const Uint32 r = mixChannel(sr, 16);
            const Uint32 g = mixChannel(sg, 8);
            const Uint32 b = mixChannel(sb, 0);
            const auto a = static_cast<Uint32>(std::lround(outA * 255.0f));
            // Written once, after all three channels are mixed, because mixChannel reads the old
            // pixel through d.
            d = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
}

}  // namespace

TextRenderer::TextRenderer(const Renderer& renderer, FontPaths paths)
    : _renderer(renderer), _paths(std::move(paths)) {
    if (TTF_Init() != 0) {
        spdlog::error("Cannot start the font renderer: {}", TTF_GetError());
        return;
    }
    // This opens the regular face as a probe; the size is no commitment, as Font resizes the face
    // on later calls.
    _hasFonts = Font(FontWeight::Regular, 16) != nullptr;
    if (!_hasFonts) {
        spdlog::error("Cannot open the text font {}: {}", _paths.text.string(), TTF_GetError());
    }
}

// Faces are closed before TTF_Quit, which shuts down the library they belong to. Glyphs without a
// picture hold null, which SDL_FreeSurface accepts.
TextRenderer::~TextRenderer() {
    for (auto& [key, glyph] : _glyphs) {
        SDL_FreeSurface(glyph.surface);
    }
    for (auto& open : _fonts) {
        if (open.font != nullptr) {
            TTF_CloseFont(open.font);
        }
    }
    if (_emoji != nullptr) {
        TTF_CloseFont(_emoji);
    }
    TTF_Quit();
}

TTF_Font* TextRenderer::Font(FontWeight weight, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 1000);
    OpenFont& open = _fonts[weight == FontWeight::Bold ? 1 : 0];
    // Set even when opening fails, so a missing font file is not tried again for every glyph.
    if (!open.tried) {
        open.tried = true;
        const auto& path = weight == FontWeight::Bold ? _paths.bold : _paths.text;
        open.font = TTF_OpenFontIndex(path.c_str(), pixelSize, 0);
        // A missing bold file falls back to the text face, opened a second time so that each
        // weight keeps its own current size.
        if (open.font == nullptr && weight == FontWeight::Bold) {
            open.font = TTF_OpenFontIndex(_paths.text.c_str(), pixelSize, 0);
        }
        open.size = pixelSize;
    }
    // One open face per weight, set to each size as it is needed: a face of the CJK font holds
    // megabytes, and texts fitted to their boxes ask for many sizes.
    if (open.font != nullptr && open.size != pixelSize) {
        // On failure open.size keeps its old value, so the next call for this size tries again.
        if (TTF_SetFontSize(open.font, pixelSize) != 0) {
            return nullptr;
        }
        open.size = pixelSize;
    }
    return open.font;
}

// Opened on first need and at one fixed size; a failure is remembered and so logged once.
TTF_Font* TextRenderer::EmojiFont() {
    if (!_emojiTried) {
        _emojiTried = true;
        _emoji = TTF_OpenFont(_paths.emoji.c_str(), EmojiNativeSize);
        if (_emoji == nullptr) {
            spdlog::warn("No colour emoji font at {}: {}", _paths.emoji.string(), TTF_GetError());
        }
    }
    return _emoji;
}

float TextRenderer::LineHeight(FontWeight weight, int pixelSize) {
    TTF_Font* font = Font(weight, pixelSize);
    // Without a font the height is estimated: 58 for a size of 40.
    return font != nullptr ? static_cast<float>(TTF_FontLineSkip(font))
                           : static_cast<float>(pixelSize) * 1.45f;
}

float TextRenderer::Advance(FontWeight weight, int pixelSize, char32_t codePoint) {
    return GlyphOf(weight, pixelSize, codePoint).advance;
}

// Returns the cached glyph or measures and stores it. The reference stays valid while other glyphs
// are added, because unordered_map does not move its elements when it grows.
TextRenderer::Glyph& TextRenderer::GlyphOf(FontWeight weight, int pixelSize, char32_t codePoint) {
    // Code points need at most 21 bits, so they stay below the size, which starts at bit 24, and
    // the weight starts at bit 48.
    const std::uint64_t key = (static_cast<std::uint64_t>(weight) << 48) |
                              (static_cast<std::uint64_t>(pixelSize) << 24) |
                              static_cast<std::uint64_t>(codePoint);
    if (const auto found = _glyphs.find(key); found != _glyphs.end()) {
        return found->second;
    }
    // Built as a local and inserted at the end, since the tab case below calls back into this
    // method and adds the space to the same map.
    Glyph glyph;
    TTF_Font* font = Font(weight, pixelSize);
    if (codePoint == U'\n' || TextLayout::IsZeroWidth(codePoint)) {
        // Nothing to draw.
    } else if (font == nullptr) {
        // At size 20 a Latin letter counts as 11 wide and a Japanese character as 20.
        glyph.advance = static_cast<float>(pixelSize) * (codePoint < 0x2E80 ? 0.55f : 1.0f);
    } else if (codePoint == U'\t') {
        // A tab is a fixed four spaces wide; it does not move to a tab stop.
        glyph.advance = Advance(weight, pixelSize, U' ') * 4.0f;
    } else if (TTF_GlyphIsProvided32(font, codePoint) == 0 && EmojiFont() != nullptr &&
               TTF_GlyphIsProvided32(_emoji, codePoint) != 0) {
        SDL_Surface* native =
            ToArgb(TTF_RenderGlyph32_Blended(_emoji, codePoint, SDL_Color{255, 255, 255, 255}));
        if (native != nullptr) {
            const int height =
                std::max(1, static_cast<int>(std::lround(static_cast<float>(pixelSize) * EmojiScale)));
            // Keeps the proportions in integer arithmetic: a 136 by 128 bitmap scaled to height 46
            // becomes 48 wide.
            const int width = std::max(1, native->w * height / std::max(1, native->h));
            SDL_Surface* scaled =
                SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
            if (scaled != nullptr && SDL_SoftStretchLinear(native, nullptr, scaled, nullptr) == 0) {
                glyph.surface = scaled;
            } else if (scaled != nullptr) {
                SDL_FreeSurface(scaled);
            }
            SDL_FreeSurface(native);
            const float ascentShare = static_cast<float>(TTF_FontAscent(_emoji)) /
                                      static_cast<float>(std::max(1, TTF_FontHeight(_emoji)));
            // Puts the emoji's baseline on the text's: with a text ascent of 40, an ascent share
            // of 0.8 and height 46, the picture moves down by 40 - 37 = 3.
            glyph.offsetY = TTF_FontAscent(font) -
                            static_cast<int>(std::lround(ascentShare * static_cast<float>(height)));
            glyph.offsetX = std::max(1, pixelSize / 16);
            // The same gap is added on both sides: width 48 at size 40 has offsetX 2 and advances
            // 52.
            glyph.advance = static_cast<float>(width + glyph.offsetX * 2);
            glyph.colored = true;
        }
    } else {
        int minX = 0;
        int maxX = 0;
        int minY = 0;
        int maxY = 0;
        int advance = 0;
        TTF_GlyphMetrics32(font, codePoint, &minX, &maxX, &minY, &maxY, &advance);
        glyph.advance = static_cast<float>(advance);
        if (!TextLayout::IsSpace(codePoint)) {
            // Rendered once a text of this size is drawn: fitting a text to its box lays it out at
            // many sizes that are never drawn.
            glyph.unrendered = true;
            // A glyph that reaches left of the pen is shifted by that overhang; a positive minX
            // adds no shift.
            glyph.offsetX = std::min(0, minX);
        }
    }
    return _glyphs.emplace(key, glyph).first->second;
}

const TextRenderer::Glyph& TextRenderer::DrawnGlyph(FontWeight weight, int pixelSize, char32_t codePoint) {
    Glyph& glyph = GlyphOf(weight, pixelSize, codePoint);
    if (!glyph.unrendered) {
        return glyph;
    }
    // Cleared before rendering, so a glyph that fails to render stays without a picture and is not
    // retried at every draw.
    glyph.unrendered = false;
    // Fetched again because the face may have been set to another size since the glyph was
    // measured.
    if (TTF_Font* font = Font(weight, pixelSize); font != nullptr) {
        glyph.surface = ToArgb(TTF_RenderGlyph32_Blended(font, codePoint, SDL_Color{255, 255, 255, 255}));
    }
    return glyph;
}

// Counts whole rows by pitch, padding included; glyphs that were only measured add nothing.
std::size_t TextRenderer::GlyphPictureBytes() const {
    std::size_t bytes = 0;
    for (const auto& [key, glyph] : _glyphs) {
        if (glyph.surface != nullptr) {
            bytes +=
                static_cast<std::size_t>(glyph.surface->pitch) * static_cast<std::size_t>(glyph.surface->h);
        }
    }
    return bytes;
}

TextLayoutResult TextRenderer::Layout(const RichText& text, FontWeight weight, int pixelSize, float maxWidth,
                                      HorizontalAlign align, float lineSpacing) {
    std::vector<char32_t> codePoints;
    codePoints.reserve(text.chars.size());
    // One code point per styled character, in order, so Bake can use the same index for text.chars
    // and layout.glyphs.
    for (const auto& c : text.chars) {
        codePoints.push_back(c.codePoint);
    }
    const float lineHeight = LineHeight(weight, pixelSize) * lineSpacing;
    return TextLayout::Build(
        codePoints, [&](char32_t c) { return Advance(weight, pixelSize, c); }, lineHeight, maxWidth, align);
}

// Positions come from the full layout, so revealing more characters does not move those already
// shown. A reveal beyond the end draws the whole text.
BakedText TextRenderer::Bake(const RichText& text, const TextLayoutResult& layout, FontWeight weight,
                             int pixelSize, Color baseColor, std::size_t reveal) {
    BakedText baked;
    const std::size_t count = std::min(reveal, text.chars.size());
    int width = static_cast<int>(std::ceil(layout.width));
    int height = static_cast<int>(std::ceil(layout.Height()));
    // Glyph pictures can stick out past the measured block, so the size grows to hold them: in a
    // layout 100 wide, a picture 9 wide at x = 95 makes it 104.
    for (std::size_t i = 0; i < count; ++i) {
        const Glyph& glyph = DrawnGlyph(weight, pixelSize, text.chars[i].codePoint);
        if (glyph.surface != nullptr) {
            const auto& placed = layout.glyphs[i];
            width =
                std::max(width, static_cast<int>(std::lround(placed.x)) + glyph.offsetX + glyph.surface->w);
            height = std::max(
                height, static_cast<int>(std::lround(static_cast<float>(placed.line) * layout.lineHeight)) +
                            glyph.offsetY + glyph.surface->h);
        }
    }
    // Nothing to draw: the texture stays null and the size 0 by 0.
    if (count == 0 || width <= 0 || height <= 0) {
        return baked;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) {
        return baked;
    }
    // The surface starts with alpha 0, so the first glyph on a pixel keeps its colour unmixed.
    SDL_FillRect(surface, nullptr, 0x00FFFFFFu);
    // Just the base colour is made opaque; the alpha of a colour tag is drawn into the picture.
    const Color base = baseColor.WithAlpha(1.0f);
    for (std::size_t i = 0; i < count; ++i) {
        const auto& styled = text.chars[i];
        const Glyph& glyph = DrawnGlyph(weight, pixelSize, styled.codePoint);
        if (glyph.surface == nullptr) {
            continue;
        }
        const auto& placed = layout.glyphs[i];
        // Uses the same rounding as the size pass above; a different one could cut off a glyph's
        // last row or column.
        const int left = static_cast<int>(std::lround(placed.x)) + glyph.offsetX;
        const int top = static_cast<int>(std::lround(static_cast<float>(placed.line) * layout.lineHeight)) +
                        glyph.offsetY;
        const Color tint = styled.color.value_or(base);
        Composite(surface, glyph.surface, left, top, glyph.colored ? nullptr : &tint);
    }
    baked.texture = _renderer.CreateTexture(surface);
    baked.size = {width, height};
    SDL_FreeSurface(surface);
    return baked;
}

}  // namespace Whitmoor::Platform::Engine
