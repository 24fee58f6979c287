#include "Server/Core/PushMessaging.h"

#include "Server/Core/ApiError.h"
#include "Server/Core/ReservedCollections.h"
#include "Server/Core/ResourcePath.h"
#include "Server/Core/SecureRandom.h"

namespace Whitmoor::Server::Core {

using Store::WriteOp;

namespace {
bool IsMessage(const Store::ChangeEvent& event) {
    std::string prefix = std::string(ReservedCollections::Messages) + "/";
    return event.Exists && event.Path.size() > prefix.size() &&
           event.Path.compare(0, prefix.size(), prefix) == 0 &&
           event.Path.find('/', prefix.size()) == std::string::npos && event.Data.is_object() &&
           event.Data.contains("playerId") && event.Data["playerId"].is_string();
}
}  // namespace

PushMessaging::PushMessaging(Store::IDocumentStore& store, std::string sender)
    : _store(store), _sender(std::move(sender)) {}

std::string PushMessaging::IssueToken(const std::string& userId) {
    std::string token = SecureRandom::Hex(32);
    _store.Write(
        WriteOp{WriteOp::Kind::Create, std::string(ReservedCollections::MessagingTokens) + "/" + token,
                Json{{"userId", userId}, {"createdAt", {{"$serverTimestamp", true}}}}, std::nullopt});
    return token;
}

std::string PushMessaging::Push(const std::string& playerId, const Json& message) {
    if (!ResourcePath::IsValidSegment(playerId)) {
        throw ApiError(ErrorStatus::InvalidArgument, "Invalid player id");
    }
    if (!message.is_object() || !message.contains("title") || !message["title"].is_string() ||
        !message.contains("body") || !message["body"].is_string() ||
        (message.contains("data") && !message["data"].is_object())) {
        throw ApiError(ErrorStatus::InvalidArgument,
                       "A push message has a \"title\" and \"body\" text and optional \"data\" object");
    }
    std::string id = SecureRandom::Alphanumeric(20);
    Json record = {{"playerId", playerId},
                   {"from", _sender},
                   {"title", message["title"]},
                   {"body", message["body"]},
                   {"data", message.contains("data") ? message["data"] : Json::object()},
                   {"createdAt", {{"$serverTimestamp", true}}}};
    _store.Write(WriteOp{WriteOp::Kind::Create, std::string(ReservedCollections::Messages) + "/" + id, record,
                         std::nullopt});
    return id;
}

std::string PushMessaging::Recipient(const Store::ChangeEvent& event) {
    return IsMessage(event) ? event.Data["playerId"].get<std::string>() : std::string();
}

std::string PushMessaging::SocketText(const Store::ChangeEvent& event) {
    if (!IsMessage(event)) {
        return {};
    }
    Json text = {{"op", "message"},
                 {"id", event.Path.substr(event.Path.rfind('/') + 1)},
                 {"from", event.Data.value("from", "")},
                 {"title", event.Data.value("title", "")},
                 {"body", event.Data.value("body", "")},
                 {"data", event.Data.contains("data") ? event.Data["data"] : Json::object()},
                 {"sentAt", event.UpdateTime}};
    return text.dump();
}

}  // namespace Whitmoor::Server::Core
