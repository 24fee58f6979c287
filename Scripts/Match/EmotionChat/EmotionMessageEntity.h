#pragma once
// One stamp a player sent: which stamp and when, on the sender's device clock. Plain record.
#include <string>
#include <tuple>

#include "Scripts/Common/FirebaseWrappers/DocumentConverter.h"

namespace Whitmoor::Scripts::Match::EmotionChat {

struct EmotionMessageEntity {
    // The stamp number in decimal, "0" for the first stamp.
    std::string EmotionId;
    // The sender's local date and time of sending, as "yyyy-MM-dd HH:mm:ss".
    Scripts::Common::FirebaseWrappers::Json CreatedAt;

    EmotionMessageEntity Clone() const { return *this; }
    friend bool operator==(const EmotionMessageEntity&, const EmotionMessageEntity&) = default;

    static constexpr auto DocumentKeys() {
        using Scripts::Common::FirebaseWrappers::Key;
        return std::tuple{Key("emotionId", &EmotionMessageEntity::EmotionId),
                          Key("createdAt", &EmotionMessageEntity::CreatedAt)};
    }
};

}  // namespace Whitmoor::Scripts::Match::EmotionChat
