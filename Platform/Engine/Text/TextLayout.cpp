/*
 * Build lays text out in three passes: it measures every character, cuts the text into lines in
 * one greedy scan, then gives each character an x position from its line's width and the
 * alignment. The scan remembers the latest allowed break and goes back to it when a character
 * overflows. Lines are consecutive index ranges that together cover the whole input, so glyph i of
 * the result belongs to character i.
 */
#include "Platform/Engine/Text/TextLayout.h"

#include <algorithm>
#include <string_view>

namespace Whitmoor::Platform::Engine {

namespace {

bool IsWide(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// Characters that must not start a line.
bool IsClosing(char32_t c) {
    static constexpr std::u32string_view closing =
        U"、。，．,.!?！？」』）)】〕〉》ー…‥ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ・：；:;ゝゞヽヾ々";
    return closing.find(c) != std::u32string_view::npos;
}

// Characters that must not end a line.
bool IsOpening(char32_t c) {
    static constexpr std::u32string_view opening = U"「『（(【〔〈《";
    return opening.find(c) != std::u32string_view::npos;
}

}  // namespace

bool TextLayout::IsZeroWidth(char32_t c) {
    return c == 0x200B || c == 0x200C || c == 0x200D || c == 0xFE0E || c == 0xFE0F || c == U'\r';
}

bool TextLayout::CanBreakBetween(char32_t before, char32_t after) {
    // Tested before width because much of this punctuation is itself wide and would otherwise
    // allow a break.
    if (IsClosing(after) || IsOpening(before)) {
        return false;
    }
    // One wide side is enough, so a line may break between a Latin letter and a kanji, but not
    // between two Latin letters.
    return IsWide(before) || IsWide(after);
}

TextLayoutResult TextLayout::Build(const std::vector<char32_t>& text, const AdvanceOf& advance,
                                   float lineHeight, float maxWidth, HorizontalAlign align) {
    TextLayoutResult result;
    result.lineHeight = lineHeight;
    result.glyphs.resize(text.size());
    std::vector<float> advances(text.size(), 0.0f);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        advances[i] = c == U'\n' || IsZeroWidth(c) ? 0.0f : advance(c);
    }
    const bool wrap = maxWidth > 0.0f;
    constexpr std::size_t none = static_cast<std::size_t>(-1);

    std::size_t start = 0;
    std::size_t breakAt = none;
    float x = 0.0f;
    const auto pushLine = [&](std::size_t end) {
        LaidOutLine line;
        line.first = start;
        line.count = end - start;
        std::size_t last = end;
        // Trailing blanks are left out of the width only; they stay in count and still get a
        // position.
        while (last > start &&
               (text[last - 1] == U'\n' || IsSpace(text[last - 1]) || IsZeroWidth(text[last - 1]))) {
            --last;
        }
        for (std::size_t k = start; k < last; ++k) {
            line.width += advances[k];
        }
        result.lines.push_back(line);
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c == U'\n') {
            pushLine(i + 1);
            start = i + 1;
            x = 0.0f;
            breakAt = none;
            continue;
        }
        // Spaces may hang past the edge, and i > start puts at least one character on a line
        // however narrow it is. With advances of 10 and maxWidth 50, "ab cdef" overflows at 'e':
        // the line ends after the space with width 20, and "cd" carries over as x = 20.
        if (wrap && x + advances[i] > maxWidth && i > start && !IsSpace(c) && !IsZeroWidth(c)) {
            const std::size_t end = breakAt != none && breakAt > start ? breakAt : i;
            pushLine(end);
            start = end;
            x = 0.0f;
            // The characters between the break and i now open the new line, so their widths count
            // towards it.
            for (std::size_t k = start; k < i; ++k) {
                x += advances[k];
            }
            breakAt = none;
        }
        x += advances[i];
        if (IsSpace(c)) {
            breakAt = i + 1;
        } else if (i + 1 < text.size() && !IsZeroWidth(text[i + 1]) && CanBreakBetween(c, text[i + 1])) {
            breakAt = i + 1;
        }
    }
    // Empty text still gets one line, which also keeps back() from running on an empty vector;
    // text ending in a line break gets a final empty line.
    if (start < text.size() || result.lines.empty() || text.back() == U'\n') {
        pushLine(text.size());
    }

    for (const auto& line : result.lines) {
        result.width = std::max(result.width, line.width);
    }
    const float factor = AlignFactor(align);
    for (std::size_t l = 0; l < result.lines.size(); ++l) {
        const auto& line = result.lines[l];
        // A line of width 20 in a block of width 40 starts at 10 when centred.
        float pen = (result.width - line.width) * factor;
        for (std::size_t k = line.first; k < line.first + line.count; ++k) {
            result.glyphs[k] = LaidOutGlyph{pen, advances[k], static_cast<int>(l)};
            pen += advances[k];
        }
    }
    return result;
}

}  // namespace Whitmoor::Platform::Engine
