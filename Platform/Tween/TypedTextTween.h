#pragma once
// Types a text in, character by character over the duration (characters are Unicode code points
// of the UTF-8 text, so Japanese types one character at a time). The setter hears each new prefix.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Tween/Tween.h"

namespace Whitmoor::Platform::Tween {

class TypedTextTween final : public TweenOf<TypedTextTween> {
public:
    using Setter = std::function<void(const std::string&)>;

    static std::shared_ptr<TypedTextTween> Create(std::string text, Setter setter, float duration);

    std::size_t CharacterCount() const { return _boundaries.size() - 1; }

private:
    TypedTextTween(std::string text, Setter setter, float duration);
    void Apply(float linear, float eased) override;

    std::string _text;
    Setter _setter;
    // Byte offsets where each character starts, and the text's length at the end.
    std::vector<std::size_t> _boundaries;
    std::size_t _shown = static_cast<std::size_t>(-1);
};

}  // namespace Whitmoor::Platform::Tween
