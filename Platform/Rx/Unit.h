#pragma once
// The value of a stream that only says "something happened" (a click, a tick without a count).

namespace Whitmoor::Platform::Rx {

struct Unit {
    friend bool operator==(Unit, Unit) = default;
};

}  // namespace Whitmoor::Platform::Rx
