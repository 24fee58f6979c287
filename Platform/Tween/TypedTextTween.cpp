/*
 * Turns eased progress into a character count and hands the setter the matching prefix, using byte
 * offsets computed once in the constructor so that no multi-byte character is cut.
 */
#include "Platform/Tween/TypedTextTween.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Whitmoor::Platform::Tween {

std::shared_ptr<TypedTextTween> TypedTextTween::Create(std::string text, Setter setter, float duration) {
    return std::shared_ptr<TypedTextTween>(new TypedTextTween(std::move(text), std::move(setter), duration));
}

TypedTextTween::TypedTextTween(std::string text, Setter setter, float duration)
    : TweenOf<TypedTextTween>(duration), _text(std::move(text)), _setter(std::move(setter)) {
    _ease = Ease::Linear;
    for (std::size_t i = 0; i < _text.size(); ++i) {
        // Continuation bytes (10xxxxxx) belong to the character before them.
        if ((static_cast<unsigned char>(_text[i]) & 0xC0) != 0x80) {
            _boundaries.push_back(i);
        }
    }
    // The closing offset lets index CharacterCount() select the whole text: "aé" gives 0, 1, 3.
    _boundaries.push_back(_text.size());
}

void TypedTextTween::Apply(float, float eased) {
    const auto count = CharacterCount();
    // The clamp keeps an ease that overshoots 0..1 within _boundaries.
    const auto shown = static_cast<std::size_t>(
        std::clamp(std::floor(static_cast<double>(eased) * static_cast<double>(count)), 0.0,
                   static_cast<double>(count)));
    // The initial _shown equals no real count, so the first call reaches the setter even with an
    // empty prefix.
    if (shown == _shown) {
        return;
    }
    _shown = shown;
    _setter(_text.substr(0, _boundaries[shown]));
}

}  // namespace Whitmoor::Platform::Tween
