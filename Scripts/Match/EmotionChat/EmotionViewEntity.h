#pragma once
// A stamp to show now: who sent it and which. In memory only, never stored.
#include <string>

namespace Whitmoor::Scripts::Match::EmotionChat {

struct EmotionViewEntity {
    std::string PlayerId;
    std::string EmotionId;

    friend bool operator==(const EmotionViewEntity&, const EmotionViewEntity&) = default;
};

}  // namespace Whitmoor::Scripts::Match::EmotionChat
