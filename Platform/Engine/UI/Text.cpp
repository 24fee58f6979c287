/*
 * Lays out parsed text in pixels, bakes it into a texture and draws that as a quad in the node's
 * space. Setters only store values; EnsureLayout compares them with a key and lays out again when
 * the key differs, and Draw does the same for the baked picture. The size, caret and link queries
 * go through LayoutNow to the same cached layout, so they work without a draw first. Glyph
 * positions are in layout pixels and are divided by pixelsPerUnit to reach local units, where y
 * grows upwards.
 */
#include "Platform/Engine/UI/Text.h"

#include <algorithm>
#include <cmath>

#include "Platform/Engine/App/EngineContext.h"
#include "Platform/Engine/Core/Affine2D.h"
#include "Platform/Engine/Render/Renderer.h"
#include "Platform/Engine/Scene/DrawContext.h"

namespace Whitmoor::Platform::Engine {

namespace {

float VerticalFactor(VerticalAlign align) {
    return align == VerticalAlign::Top ? 0.0f : align == VerticalAlign::Middle ? 0.5f : 1.0f;
}

// Pixels per local unit where the node is drawn: the canvas scale times the node's own scale.
float PixelScale(const NodeGeometry& geometry, float canvasScale) {
    // The lengths of the transformed axes give the scale whatever the rotation. The larger one
    // wins, so a node scaled (2, 1) on a canvas at 1.5 is laid out at 3 pixels per unit.
    const float across = glm::length(glm::vec2(geometry.world[0]));
    const float down = glm::length(glm::vec2(geometry.world[1]));
    return canvasScale * std::max(across, down);
}

}  // namespace

Text::Text(std::string name, std::string text) : Graphic(std::move(name)) {
    SetText(std::move(text));
    SetSize({400.0f, 60.0f});
}

void Text::SetText(std::string text) {
    if (text == _text) {
        return;
    }
    _text = std::move(text);
    _rich = RichText::Parse(_text, _richEnabled);
    // The layout key holds this counter instead of the string, so whatever changes _rich must
    // raise it, or the old layout and picture stay in use.
    ++_textVersion;
}

void Text::SetRichText(bool rich) {
    if (rich == _richEnabled) {
        return;
    }
    _richEnabled = rich;
    // The same string parses differently with tags on or off, so it is parsed again and counts as
    // a new text.
    _rich = RichText::Parse(_text, _richEnabled);
    ++_textVersion;
}

const Text::Laid* Text::EnsureLayout(TextRenderer& renderer, const NodeGeometry& geometry,
                                     float canvasScale) {
    const float scale = PixelScale(geometry, canvasScale);
    // A node scaled to almost nothing has no usable layout, and the divisions by scale below would
    // blow up. Callers must handle the null.
    if (scale <= 1e-4f || _fontSize <= 0.0f) {
        return nullptr;
    }
    const Rect& rect = geometry.rect;
    LayoutKey key;
    // Font size 36 at scale 1.5 gives 54 pixels. Rounding to whole pixels lets tiny scale changes
    // reuse the layout.
    key.pixelSize = std::clamp(static_cast<int>(std::lround(_fontSize * scale)), 1, 512);
    // Zero stands for no wrapping, so a wrapped width is kept at 1 or more even in an empty
    // rectangle.
    key.maxWidth = _wrap ? std::max(1, static_cast<int>(std::floor(rect.width * scale))) : 0;
    key.weight = static_cast<int>(_weight);
    key.align = static_cast<int>(_horizontal);
    key.lineSpacing = _lineSpacing;
    key.textVersion = _textVersion;
    if (!_layoutKey || !(*_layoutKey == key)) {
        _laid.layout = renderer.Layout(_rich, _weight, key.pixelSize, static_cast<float>(key.maxWidth),
                                       _horizontal, _lineSpacing);
        _layoutKey = key;
    }
    // The scale and block are worked out on every call, because the rectangle can move or change
    // height without changing the key.
    _laid.pixelsPerUnit = scale;
    const float width = _laid.layout.width / scale;
    const float height = _laid.layout.Height() / scale;
    const float left = rect.x + (rect.width - width) * AlignFactor(_horizontal);
    // Measured down from the rectangle's top. With y 0, height 60, a 40 high layout and Middle,
    // top is 60 - 20 * 0.5 = 50 and the block spans 10 to 50.
    const float top = rect.y + rect.height - (rect.height - height) * VerticalFactor(_vertical);
    _laid.block = Rect{left, top - height, width, height};
    return &_laid;
}

const Text::Laid* Text::LayoutNow() {
    EngineContext* context = Context();
    // Without a context, text renderer or renderer there is nothing to measure with, and each
    // query has its own fallback for the null.
    if (context == nullptr || context->text == nullptr || context->renderer == nullptr) {
        return nullptr;
    }
    return EnsureLayout(*context->text, Geometry(), context->renderer->Scaler().Scale());
}

void Text::Draw(DrawContext& context, const NodeGeometry& geometry) {
    const Engine::Color color = DrawColor();
    const float alpha = color.a * geometry.opacity;
    if (alpha <= 0.0f || _rich.chars.empty()) {
        return;
    }
    const Laid* laid = EnsureLayout(context.text, geometry, context.renderer.Scaler().Scale());
    if (laid == nullptr) {
        return;
    }
    // EnsureLayout has set _layoutKey whenever it returns non-null, so the dereference holds. No
    // reveal count, or one past the end, becomes the full count, so both share one picture. The
    // node's opacity is not in the key; it only reaches the quad's alpha, so fading a node reuses
    // the picture.
    BakeKey key{*_layoutKey, std::min(_reveal.value_or(_rich.chars.size()), _rich.chars.size()),
                color.WithAlpha(1.0f)};
    if (!_bakeKey || !(*_bakeKey == key)) {
        _baked = context.text.Bake(_rich, laid->layout, _weight, _layoutKey->pixelSize, color, key.reveal);
        _bakeKey = key;
    }
    if (!_baked.texture) {
        return;
    }
    const float width = static_cast<float>(_baked.size.x) / laid->pixelsPerUnit;
    const float height = static_cast<float>(_baked.size.y) / laid->pixelsPerUnit;
    const float top = laid->block.y + laid->block.height;
    // The picture hangs from the block's top-left corner and takes its size from the baked pixels,
    // not from the block.
    const Rect picture{laid->block.x, top - height, width, height};
    // Corners run from bottom left to bottom right, top right and top left. Each goes through the
    // world matrix, so rotation and uneven scale carry over.
    const Quad quad{Affine2D::Apply(geometry.world, {picture.x, picture.y}),
                    Affine2D::Apply(geometry.world, {picture.x + picture.width, picture.y}),
                    Affine2D::Apply(geometry.world, {picture.x + picture.width, picture.y + picture.height}),
                    Affine2D::Apply(geometry.world, {picture.x, picture.y + picture.height})};
    context.renderer.DrawQuad(_baked.texture.get(), nullptr, quad, Engine::Color::White().WithAlpha(alpha));
}

glm::vec2 Text::PreferredSize() {
    const Laid* laid = LayoutNow();
    return laid != nullptr ? laid->block.Size() : glm::vec2(0.0f);
}

glm::vec3 Text::CaretAt(std::size_t index) {
    const Laid* laid = LayoutNow();
    // With no layout, the caret stands at the rectangle's left edge at its full height.
    if (laid == nullptr) {
        const Rect rect = Geometry().rect;
        return {rect.x, rect.y, rect.y + rect.height};
    }
    const auto& layout = laid->layout;
    const float lineHeight = layout.lineHeight / laid->pixelsPerUnit;
    const float top = laid->block.y + laid->block.height;
    const auto caret = [&](float x, int line) {
        const float lineTop = top - static_cast<float>(line) * lineHeight;
        return glm::vec3(x, lineTop - lineHeight, lineTop);
    };
    const std::size_t count = layout.glyphs.size();
    if (index < count) {
        const auto& glyph = layout.glyphs[index];
        return caret(laid->block.x + glyph.x / laid->pixelsPerUnit, glyph.line);
    }
    if (count == 0) {
        const Rect rect = Geometry().rect;
        // Empty text has no glyph to stand beside, so the alignment is applied to the rectangle
        // itself.
        return caret(rect.x + rect.width * AlignFactor(_horizontal), 0);
    }
    const auto& last = layout.glyphs.back();
    if (_rich.chars.back().codePoint == U'\n') {
        // After a trailing newline the caret belongs on the last line, not beside the newline's
        // glyph. The line is shifted inside the block by its alignment: block width 200, line
        // width 0 and factor 0.5 give 100 pixels.
        const auto& line = layout.lines.back();
        const float offset = (layout.width - line.width) * AlignFactor(_horizontal);
        return caret(laid->block.x + offset / laid->pixelsPerUnit, static_cast<int>(layout.lines.size()) - 1);
    }
    return caret(laid->block.x + (last.x + last.advance) / laid->pixelsPerUnit, last.line);
}

std::size_t Text::IndexAt(glm::vec2 localPoint) {
    const Laid* laid = LayoutNow();
    if (laid == nullptr || laid->layout.lines.empty()) {
        return 0;
    }
    const auto& layout = laid->layout;
    const float lineHeight = layout.lineHeight / laid->pixelsPerUnit;
    const float top = laid->block.y + laid->block.height;
    const int lineIndex = std::clamp(static_cast<int>(std::floor((top - localPoint.y) / lineHeight)), 0,
                                     static_cast<int>(layout.lines.size()) - 1);
    const auto& line = layout.lines[static_cast<std::size_t>(lineIndex)];
    std::size_t end = line.first + line.count;
    if (end > line.first && _rich.chars[end - 1].codePoint == U'\n') {
        // The newline is left out, so a tap to the right of a line puts the caret before the break
        // instead of on the next line.
        --end;
    }
    for (std::size_t i = line.first; i < end; ++i) {
        const auto& glyph = layout.glyphs[i];
        const float middle = laid->block.x + (glyph.x + glyph.advance * 0.5f) / laid->pixelsPerUnit;
        // The glyph's middle decides the side. For a glyph from 10 to 18, x 13 returns its own
        // index and x 15 moves on to the next.
        if (localPoint.x < middle) {
            return i;
        }
    }
    return end;
}

std::optional<std::string> Text::LinkAt(glm::vec2 canvasPoint) {
    const Laid* laid = LayoutNow();
    if (laid == nullptr || _rich.links.empty()) {
        return std::nullopt;
    }
    // The block is stored in local space, so the point is brought there first and rotated or
    // scaled text is hit correctly.
    const glm::vec2 local = WorldToLocal(canvasPoint);
    const auto& layout = laid->layout;
    const float lineHeight = layout.lineHeight / laid->pixelsPerUnit;
    const float top = laid->block.y + laid->block.height;
    for (std::size_t i = 0; i < layout.glyphs.size(); ++i) {
        const auto& glyph = layout.glyphs[i];
        const float left = laid->block.x + glyph.x / laid->pixelsPerUnit;
        const float right = left + glyph.advance / laid->pixelsPerUnit;
        const float lineTop = top - static_cast<float>(glyph.line) * lineHeight;
        // The right and bottom edges are excluded, so a point on the border between two neighbours
        // belongs to one of them.
        if (local.x >= left && local.x < right && local.y <= lineTop && local.y > lineTop - lineHeight) {
            // Glyphs and characters share their indices. A negative link marks a character outside
            // any link.
            const int link = _rich.chars[i].link;
            if (link >= 0) {
                return _rich.links[static_cast<std::size_t>(link)];
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace Whitmoor::Platform::Engine
