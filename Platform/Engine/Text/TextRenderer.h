#pragma once
// Turns text into pictures with SDL_ttf: the Noto CJK face for English and Japanese, the colour
// emoji face for what that face lacks. One face is open per weight, whatever the sizes; glyphs are
// rendered once per size and cached; a whole text is composed into one texture, so drawing a text
// costs one copy. Main thread only.

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include <glm/glm.hpp>

#include "Platform/Engine/Assets/AssetPaths.h"
#include "Platform/Engine/Core/Color.h"
#include "Platform/Engine/Text/RichText.h"
#include "Platform/Engine/Text/TextLayout.h"

namespace Whitmoor::Platform::Engine {

class Renderer;

enum class FontWeight { Regular, Bold };

// A composed text: its texture and its size in pixels.
struct BakedText {
    std::shared_ptr<SDL_Texture> texture;
    glm::ivec2 size{0, 0};
};

class TextRenderer {
public:
    TextRenderer(const Renderer& renderer, FontPaths paths);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // False when the text font could not be opened: texts then lay out with a rough width and draw nothing.
    bool HasFonts() const { return _hasFonts; }

    // Line height in pixels at a pixel size.
    float LineHeight(FontWeight weight, int pixelSize);
    float Advance(FontWeight weight, int pixelSize, char32_t codePoint);

    // Positions in pixels. `lineSpacing` multiplies the font's line height.
    TextLayoutResult Layout(const RichText& text, FontWeight weight, int pixelSize, float maxWidth,
                            HorizontalAlign align, float lineSpacing = 1.0f);
    // Draws the first `reveal` characters of a laid-out text; untagged characters take `baseColor`
    // (its alpha is left for the caller to apply when drawing, so fades need no new texture).
    BakedText Bake(const RichText& text, const TextLayoutResult& layout, FontWeight weight, int pixelSize,
                   Color baseColor, std::size_t reveal);

    std::size_t CachedGlyphCount() const { return _glyphs.size(); }
    // Bytes of the glyph pictures kept (tests, benchmarks).
    std::size_t GlyphPictureBytes() const;

private:
    struct Glyph {
        SDL_Surface* surface = nullptr;  // white coverage, or colour for emoji
        int offsetX = 0;
        int offsetY = 0;
        float advance = 0.0f;
        bool colored = false;
        // Measured, its picture not made yet.
        bool unrendered = false;
    };
    struct OpenFont {
        TTF_Font* font = nullptr;
        int size = 0;
        bool tried = false;
    };
    // The weight's face set to that size; valid until the next call for another size.
    TTF_Font* Font(FontWeight weight, int pixelSize);
    TTF_Font* EmojiFont();
    // Its measures; DrawnGlyph with its picture too.
    Glyph& GlyphOf(FontWeight weight, int pixelSize, char32_t codePoint);
    const Glyph& DrawnGlyph(FontWeight weight, int pixelSize, char32_t codePoint);

    const Renderer& _renderer;
    FontPaths _paths;
    bool _hasFonts = false;
    // Regular, bold.
    std::array<OpenFont, 2> _fonts;
    TTF_Font* _emoji = nullptr;
    bool _emojiTried = false;
    std::unordered_map<std::uint64_t, Glyph> _glyphs;
};

}  // namespace Whitmoor::Platform::Engine
