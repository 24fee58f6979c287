#pragma once
// Breaks a run of characters into lines and places each character: at spaces, between Japanese
// characters (not before closing punctuation or after opening brackets), inside a word only when
// it is wider than the line, and at every line break. Pure: it only needs each character's advance.

#include <cstddef>
#include <functional>
#include <vector>

#include "Platform/Engine/Text/TextAlign.h"

namespace Whitmoor::Platform::Engine {

struct LaidOutGlyph {
    // Left edge and width, in the layout's units, relative to the block's left edge.
    float x = 0.0f;
    float advance = 0.0f;
    int line = 0;
};

struct LaidOutLine {
    std::size_t first = 0;  // index of the line's first character
    std::size_t count = 0;  // characters in the line, counting a closing line break
    float width = 0.0f;     // without trailing spaces
};

struct TextLayoutResult {
    // One entry per input character, in order (line breaks and zero-width characters included).
    std::vector<LaidOutGlyph> glyphs;
    std::vector<LaidOutLine> lines;
    float width = 0.0f;  // the widest line
    float lineHeight = 0.0f;
    float Height() const { return lineHeight * static_cast<float>(lines.size()); }
};

class TextLayout {
public:
    using AdvanceOf = std::function<float(char32_t)>;

    // `maxWidth` zero or less: no wrapping. Lines are aligned within the widest line.
    static TextLayoutResult Build(const std::vector<char32_t>& text, const AdvanceOf& advance,
                                  float lineHeight, float maxWidth, HorizontalAlign align);

    static bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }
    static bool IsZeroWidth(char32_t c);
    // May the line break between `before` and `after`?
    static bool CanBreakBetween(char32_t before, char32_t after);
};

}  // namespace Whitmoor::Platform::Engine
