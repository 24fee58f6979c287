#pragma once
// A 3D point, offset or set of Euler angles (degrees) for tweens of board objects.

#include <cmath>

namespace Whitmoor::Platform::Tween {

struct Vector3 {
    float x = 0;
    float y = 0;
    float z = 0;

    friend bool operator==(const Vector3&, const Vector3&) = default;
    friend Vector3 operator+(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vector3 operator-(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vector3 operator*(const Vector3& a, float k) { return {a.x * k, a.y * k, a.z * k}; }
};

inline Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
    return a + (b - a) * t;
}
inline Vector3 Snap(const Vector3& v) {
    return {std::round(v.x), std::round(v.y), std::round(v.z)};
}

}  // namespace Whitmoor::Platform::Tween
