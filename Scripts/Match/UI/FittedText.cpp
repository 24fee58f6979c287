/*
 * Searches downwards from a maximum font size for the first one at which the text stays within its
 * rectangle, and repeats the search at drawing time when the text or the rectangle has changed
 * since the last one.
 */
#include "Scripts/Match/UI/FittedText.h"

#include <algorithm>
#include <utility>

namespace Whitmoor::Scripts::Match::UI {

namespace {
constexpr float FontStep = 2.0f;
// Glyph edges may poke a hair past the measured block; do not shrink for that.
constexpr float Tolerance = 0.5f;
}  // namespace

FittedText::FittedText(std::string name, float maxFontSize, float minFontSize)
    : Text(std::move(name)), _maxFontSize(maxFontSize), _minFontSize(std::min(minFontSize, maxFontSize)) {
    SetFontSize(maxFontSize);
}

void FittedText::SetFontRange(float maxFontSize, float minFontSize) {
    _maxFontSize = maxFontSize;
    _minFontSize = std::min(minFontSize, maxFontSize);
    _fittedText.clear();
    // A width of -1 matches no real rectangle, so the next draw searches again even when the text
    // is empty.
    _fittedSize = glm::vec2(-1.0f);
}

bool FittedText::FitsRect() {
    const glm::vec2 used = PreferredSize();
    const glm::vec2 room = RectSize();
    return used.x <= room.x + Tolerance && used.y <= room.y + Tolerance;
}

bool FittedText::Fit() {
    _fittedText = GetText();
    _fittedSize = RectSize();
    // From 36 down to 18 this tries 36, 34 and so on to 18; from 35 the last size tried is 19, so
    // the floor is set and measured separately after the loop.
    for (float size = _maxFontSize; size >= _minFontSize; size -= FontStep) {
        SetFontSize(size);
        if (FitsRect()) {
            return true;
        }
    }
    SetFontSize(_minFontSize);
    return FitsRect();
}

void FittedText::Draw(Platform::Engine::DrawContext& context,
                      const Platform::Engine::NodeGeometry& geometry) {
    if (_fittedText != GetText() || _fittedSize != RectSize()) {
        Fit();
    }
    Text::Draw(context, geometry);
}

}  // namespace Whitmoor::Scripts::Match::UI
