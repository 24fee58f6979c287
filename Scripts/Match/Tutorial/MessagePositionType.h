#pragma once
// Where on screen a tutorial message is shown.
#include <cstdint>

namespace Whitmoor::Scripts::Match::Tutorial {

enum class MessagePositionType : std::int32_t {
    Top = 0,
    Middle = 1,
    Bottom = 2,
};

}  // namespace Whitmoor::Scripts::Match::Tutorial
