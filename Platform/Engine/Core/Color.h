#pragma once
// An RGBA colour with components in 0..1, as the UI tints and tweens them.

#include <optional>
#include <string_view>

namespace Whitmoor::Platform::Engine {

struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color FromBytes(int r, int g, int b, int a = 255) {
        return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
                static_cast<float>(b) / 255.0f, static_cast<float>(a) / 255.0f};
    }
    // "#RRGGBB" or "#RRGGBBAA" (the '#' optional); nothing for anything else.
    static std::optional<Color> FromHex(std::string_view text);
    // One of the common colour names ("red", "white", "orange", "clear", ...), in any case.
    static std::optional<Color> FromName(std::string_view text);
    // A hex colour or one of the names above (rich text's colour tags).
    static std::optional<Color> Parse(std::string_view text);

    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr bool operator==(const Color&) const = default;

    static Color Lerp(const Color& from, const Color& to, float t);
};

// For colour tweens: channels blend linearly and are never snapped (they are fractions).
inline Color Lerp(const Color& from, const Color& to, float t) {
    return Color::Lerp(from, to, t);
}
inline Color Snap(const Color& c) {
    return c;
}

}  // namespace Whitmoor::Platform::Engine
