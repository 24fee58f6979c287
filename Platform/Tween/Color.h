#pragma once
// A colour with opacity, each channel from 0 to 1, for colour and fade tweens.

namespace Whitmoor::Platform::Tween {

struct Color {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 1;

    friend bool operator==(const Color&, const Color&) = default;
    friend Color operator+(const Color& x, const Color& y) {
        return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
    }
    friend Color operator-(const Color& x, const Color& y) {
        return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a};
    }
    friend Color operator*(const Color& x, float k) { return {x.r * k, x.g * k, x.b * k, x.a * k}; }
};

inline Color Lerp(const Color& x, const Color& y, float t) {
    return x + (y - x) * t;
}
// Colours are not snapped: the channels are fractions.
inline Color Snap(const Color& c) {
    return c;
}

}  // namespace Whitmoor::Platform::Tween
