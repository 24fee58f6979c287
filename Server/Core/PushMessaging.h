#pragma once
// Push messages: registration tokens for devices, and messages for a player, which every server
// instance delivers to that player's listen sockets as {"op":"message",...}. A message is a
// document in "_messages", so it travels on the store's change feed like any other write.
#include <chrono>
#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

#include "Server/Store/IDocumentStore.h"

namespace Whitmoor::Server::Core {

using Json = nlohmann::ordered_json;

class PushMessaging {
public:
    // maxTokensPerUser: a user's newest registration tokens kept; one more drops the oldest.
    PushMessaging(Store::IDocumentStore& store, std::string sender, int maxTokensPerUser = 10);

    // A new registration token for the user.
    std::string IssueToken(const std::string& userId);
    // Deletes message records sent before now - retention; returns how many. Several instances
    // may sweep at once: a delete of what is gone already is no harm.
    std::size_t DeleteExpired(std::chrono::seconds retention);
    // message: {"title": TEXT, "body": TEXT, optional "data": {...}}. Returns the message id.
    // Throws ApiError(InvalidArgument) for another shape.
    std::string Push(const std::string& playerId, const Json& message);

    // The socket form of a stored message: {"op":"message","id":..,"from":..,"title":..,...};
    // nullopt-like empty text when the event is no message.
    static std::string SocketText(const Store::ChangeEvent& event);
    // The player a stored message is for; empty when the event is no message.
    static std::string Recipient(const Store::ChangeEvent& event);

private:
    Store::IDocumentStore& _store;
    std::string _sender;
    int _maxTokensPerUser;
};

}  // namespace Whitmoor::Server::Core
