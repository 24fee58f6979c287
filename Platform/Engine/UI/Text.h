#pragma once
// A text: size, colour, weight, alignment, wrapping, the <color=...> and <link=...> tags, and a
// reveal count for text typed out character by character (the layout stays put while it types).
// English and Japanese share one face; emoji come from the colour emoji face. The composed picture
// is kept until something that changes it changes. Does not take pointer hits unless asked.
// Main thread only.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Engine/Text/RichText.h"
#include "Platform/Engine/Text/TextAlign.h"
#include "Platform/Engine/Text/TextRenderer.h"
#include "Platform/Engine/UI/Graphic.h"

namespace Whitmoor::Platform::Engine {

class Text : public Graphic {
public:
    explicit Text(std::string name = {}, std::string text = {});

    const std::string& GetText() const { return _text; }
    void SetText(std::string text);
    // The text without tags.
    std::string PlainText() const { return _rich.PlainText(); }
    // Characters shown when fully revealed (tags excluded).
    std::size_t CharacterCount() const { return _rich.chars.size(); }

    float FontSize() const { return _fontSize; }
    void SetFontSize(float size) { _fontSize = size; }
    bool Bold() const { return _weight == FontWeight::Bold; }
    void SetBold(bool bold) { _weight = bold ? FontWeight::Bold : FontWeight::Regular; }
    HorizontalAlign GetHorizontalAlign() const { return _horizontal; }
    VerticalAlign GetVerticalAlign() const { return _vertical; }
    void SetAlignment(HorizontalAlign horizontal, VerticalAlign vertical = VerticalAlign::Middle) {
        _horizontal = horizontal;
        _vertical = vertical;
    }
    bool Wrap() const { return _wrap; }
    void SetWrap(bool wrap) { _wrap = wrap; }
    void SetRichText(bool rich);
    // Multiplies the font's line height.
    void SetLineSpacing(float spacing) { _lineSpacing = spacing; }

    // Shows only the first `count` characters; nothing shows them all.
    void SetRevealCount(std::optional<std::size_t> count) { _reveal = count; }
    std::optional<std::size_t> RevealCount() const { return _reveal; }

    // Size of the laid-out text in canvas units (wrapped to the rectangle's width when wrapping).
    glm::vec2 PreferredSize();
    // The link identifier under a canvas point, if the point is on linked characters.
    std::optional<std::string> LinkAt(glm::vec2 canvasPoint);
    // Local-space point at the left edge of character `index` (the text's end for the count), on
    // the line's baseline area: x, and the line's bottom and top y.
    glm::vec3 CaretAt(std::size_t index);
    // The character index nearest to a local-space point, for placing a caret by a tap.
    std::size_t IndexAt(glm::vec2 localPoint);

protected:
    void Draw(DrawContext& context, const NodeGeometry& geometry) override;

private:
    struct Laid {
        TextLayoutResult layout;
        float pixelsPerUnit = 1.0f;  // layout pixels per local unit
        Rect block;                  // where the laid-out block sits, in local space
    };
    // Lays out for the current geometry, reusing the last layout when nothing changed.
    const Laid* EnsureLayout(TextRenderer& renderer, const NodeGeometry& geometry, float canvasScale);
    const Laid* LayoutNow();

    std::string _text;
    RichText _rich;
    bool _richEnabled = true;
    float _fontSize = 36.0f;
    FontWeight _weight = FontWeight::Regular;
    HorizontalAlign _horizontal = HorizontalAlign::Left;
    VerticalAlign _vertical = VerticalAlign::Middle;
    bool _wrap = true;
    float _lineSpacing = 1.0f;
    std::optional<std::size_t> _reveal;

    // Cache of the layout and of the composed picture.
    struct LayoutKey {
        int pixelSize = 0;
        int maxWidth = 0;
        int weight = 0;
        int align = 0;
        float lineSpacing = 0.0f;
        std::uint64_t textVersion = 0;
        bool operator==(const LayoutKey&) const = default;
    };
    struct BakeKey {
        LayoutKey layout;
        std::size_t reveal = 0;
        Engine::Color color;
        bool operator==(const BakeKey&) const = default;
    };
    std::uint64_t _textVersion = 1;
    std::optional<LayoutKey> _layoutKey;
    std::optional<BakeKey> _bakeKey;
    Laid _laid;
    BakedText _baked;
    glm::vec2 _laidRectSize{0.0f};
};

}  // namespace Whitmoor::Platform::Engine
