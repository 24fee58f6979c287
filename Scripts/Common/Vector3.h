#pragma once
// A world-space point or direction; the rules core needs no maths library.

namespace Whitmoor::Scripts::Common {

struct Vector3 {
    float x = 0, y = 0, z = 0;
    friend bool operator==(const Vector3&, const Vector3&) = default;
};

}  // namespace Whitmoor::Scripts::Common
