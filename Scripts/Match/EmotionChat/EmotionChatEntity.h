#pragma once
// The chat document "emotionChats"/{match id}: every stamp each player has sent, oldest first.
// The backend makes it with an empty list per player; only a player's own client appends to that
// player's list. Plain record; players keep the document's order.
#include <string>
#include <tuple>
#include <vector>

#include "Scripts/Common/FirebaseWrappers/DocumentConverter.h"
#include "Scripts/Common/OrderedMap.h"
#include "Scripts/Match/EmotionChat/EmotionMessageEntity.h"

namespace Whitmoor::Scripts::Match::EmotionChat {

struct EmotionChatEntity {
    using MessageLists = Scripts::Common::OrderedMap<std::string, std::vector<EmotionMessageEntity>>;

    std::string MatchId;
    MessageLists Messages;
    Scripts::Common::FirebaseWrappers::Json CreatedAt;

    static constexpr auto DocumentKeys() {
        using Scripts::Common::FirebaseWrappers::Key;
        return std::tuple{Key("matchId", &EmotionChatEntity::MatchId),
                          Key("messages", &EmotionChatEntity::Messages),
                          Key("createdAt", &EmotionChatEntity::CreatedAt)};
    }
};

}  // namespace Whitmoor::Scripts::Match::EmotionChat
