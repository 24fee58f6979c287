#pragma once
// Where text sits in its box, across and down.

namespace Whitmoor::Platform::Engine {

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };

inline float AlignFactor(HorizontalAlign align) {
    return align == HorizontalAlign::Left ? 0.0f : align == HorizontalAlign::Center ? 0.5f : 1.0f;
}

}  // namespace Whitmoor::Platform::Engine
