#pragma once
// "emotionChats"/{match id}: read by the match's participants; a participant updates only
// "messages.ID" for themselves, with a list that keeps every stamp already there and grows, up to
// a bounded length. Each stamp is {"emotionId": decimal digits, "createdAt": a time text}.
#include <cstddef>

#include "Server/Access/ICollectionRule.h"

namespace Whitmoor::Server::Game {

class EmotionChatsRule : public Server::Access::ICollectionRule {
public:
    explicit EmotionChatsRule(std::size_t maxMessages) : _maxMessages(maxMessages) {}

    Server::Access::AccessDecision CanRead(const Server::Access::ReadRequest& request) const override;
    Server::Access::AccessDecision CanWrite(const Server::Access::WriteRequest& request) const override;

private:
    std::size_t _maxMessages;
};

}  // namespace Whitmoor::Server::Game
