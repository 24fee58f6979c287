/*
 * Stores push messages and registration tokens as documents, and turns stored messages back into
 * socket text. Push writes a record under a random id; Recipient and SocketText later read the
 * change event for it, both using IsMessage to pass over other writes. IssueToken keeps a per-user
 * token list in the quota document in step with the token documents by committing both together.
 * DeleteExpired removes old messages in batches.
 */
#include "Server/Core/PushMessaging.h"

#include "Server/Core/ApiError.h"
#include "Server/Core/ReservedCollections.h"
#include "Server/Core/ResourcePath.h"
#include "Server/Core/SecureRandom.h"
#include "Server/Store/Timestamp.h"

#include <algorithm>
#include <vector>

namespace Whitmoor::Server::Core {

using Store::WriteOp;

namespace {
// Accepts an existing document directly inside the messages collection with a text playerId:
// "_messages/abc" passes, while "_messages/" and "_messages/abc/x/y" do not.
bool IsMessage(const Store::ChangeEvent& event) {
    std::string prefix = std::string(ReservedCollections::Messages) + "/";
    return event.Exists && event.Path.size() > prefix.size() &&
           event.Path.compare(0, prefix.size(), prefix) == 0 &&
           event.Path.find('/', prefix.size()) == std::string::npos && event.Data.is_object() &&
           event.Data.contains("playerId") && event.Data["playerId"].is_string();
}
}  // namespace

// Raising the limit to at least 1 matters to IssueToken, whose eviction loop would otherwise go on
// with an empty list.
PushMessaging::PushMessaging(Store::IDocumentStore& store, std::string sender, int maxTokensPerUser)
    : _store(store), _sender(std::move(sender)), _maxTokensPerUser(std::max(1, maxTokensPerUser)) {}

std::string PushMessaging::IssueToken(const std::string& userId) {
    const std::string tokens = ReservedCollections::MessagingTokens;
    const std::string quotaPath = std::string(ReservedCollections::Quotas) + "/" + userId;
    std::string token = SecureRandom::Hex(32);
    // The user's tokens, oldest first, kept with the new one in one commit; a race with another
    // registration of the same user tries again.
    for (int attempt = 0; attempt < 16; ++attempt) {
        // Read afresh on each attempt, since the list and the version must come from the same
        // state of the document.
        auto record = _store.Get(quotaPath);
        Json quota = record.Exists && record.Data.is_object() ? record.Data : Json::object();
        Json list = quota.contains(tokens) && quota[tokens].is_array() ? quota[tokens] : Json::array();
        std::vector<WriteOp> ops;
        ops.push_back(WriteOp{WriteOp::Kind::Create, tokens + "/" + token,
                              Json{{"userId", userId}, {"createdAt", {{"$serverTimestamp", true}}}},
                              std::nullopt});
        // Makes room before adding. With a limit of 10 and 10 tokens listed, the oldest one goes;
        // if the limit has since been lowered to 3, eight go and two stay. Entries that are not
        // text leave the list without a document to delete.
        while (list.size() >= static_cast<std::size_t>(_maxTokensPerUser)) {
            if (list.front().is_string()) {
                ops.push_back(WriteOp{
                    WriteOp::Kind::Delete, tokens + "/" + list.front().get<std::string>(), {}, std::nullopt});
            }
            list.erase(list.begin());
        }
        list.push_back(token);
        quota[tokens] = std::move(list);
        // Carries the version read above, so a concurrent change to the quota document fails the
        // commit. Other keys in the document are written back as they were read.
        ops.push_back(WriteOp{WriteOp::Kind::Set, quotaPath, std::move(quota), record.Version});
        try {
            _store.Commit(ops);
            return token;
        } catch (const Store::StoreError& e) {
            if (e.Code != Store::StoreErrorCode::FailedPrecondition) {
                throw;
            }
        }
    }
    throw ApiError(ErrorStatus::Unavailable, "Too many registrations at once; try again");
}

std::size_t PushMessaging::DeleteExpired(std::chrono::seconds retention) {
    const auto cutoffMicros =
        Store::SystemNowMicros() - std::chrono::duration_cast<std::chrono::microseconds>(retention).count();
    const std::string cutoff = Store::FormatTimestamp(cutoffMicros);
    Store::Query oldest;
    oldest.Collection = ReservedCollections::Messages;
    oldest.OrderBy.push_back(Store::QueryOrder{"createdAt", false});
    // A batch is at most 500 deletes. Deleted records leave the front of the query, so the next
    // round needs no cursor.
    oldest.Limit = 500;
    std::size_t deleted = 0;
    while (true) {
        std::vector<WriteOp> ops;
        for (const auto& message : _store.RunQuery(oldest)) {
            const Json& created = message.Data["createdAt"];
            // Times are RFC 3339 UTC with microseconds, so they order as texts.
            if (!created.is_string() || created.get_ref<const std::string&>() >= cutoff) {
                // The query is oldest first, so nothing after the first record at or past the
                // cutoff can have expired.
                break;
            }
            ops.push_back(WriteOp{WriteOp::Kind::Delete, message.Path, {}, std::nullopt});
        }
        if (ops.empty()) {
            return deleted;
        }
        _store.Commit(ops);
        deleted += ops.size();
    }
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
    // Only the known fields are copied, so extra keys in the message are not stored, and a missing
    // "data" becomes an empty object.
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
    // The id is the last path segment: "_messages/abc" gives "abc". Missing texts become empty,
    // and sentAt comes from the event, not from the record's createdAt.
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
