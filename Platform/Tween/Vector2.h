#pragma once
// A 2D point or offset for tweens of screen positions and sizes (reference units, Y up).

#include <cmath>

namespace Whitmoor::Platform::Tween {

struct Vector2 {
    float x = 0;
    float y = 0;

    friend bool operator==(const Vector2&, const Vector2&) = default;
    friend Vector2 operator+(const Vector2& a, const Vector2& b) { return {a.x + b.x, a.y + b.y}; }
    friend Vector2 operator-(const Vector2& a, const Vector2& b) { return {a.x - b.x, a.y - b.y}; }
    friend Vector2 operator*(const Vector2& a, float k) { return {a.x * k, a.y * k}; }
};

inline Vector2 Lerp(const Vector2& a, const Vector2& b, float t) {
    return a + (b - a) * t;
}
inline Vector2 Snap(const Vector2& v) {
    return {std::round(v.x), std::round(v.y)};
}

}  // namespace Whitmoor::Platform::Tween
