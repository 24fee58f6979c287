#pragma once
// Push messages: registration tokens for devices, and messages for a player, which every server
// instance delivers to that player's listen sockets as {"op":"message",...}. A message is a
// document in "_messages", so it travels on the store's change feed like any other write.
#include <string>

#include <nlohmann/json.hpp>

#include "Server/Store/IDocumentStore.h"

namespace Whitmoor::Server::Core {

using Json = nlohmann::ordered_json;

class PushMessaging {
public:
    PushMessaging(Store::IDocumentStore& store, std::string sender);

    // A new registration token for the user.
    std::string IssueToken(const std::string& userId);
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
};

}  // namespace Whitmoor::Server::Core
