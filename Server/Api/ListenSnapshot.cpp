#include "Server/Api/ListenSnapshot.h"

#include <string_view>

namespace Whitmoor::Server::Api {

std::shared_ptr<const ListenSnapshot> ListenSnapshot::From(const Store::StoredDocument& document) {
    auto snapshot = std::make_shared<ListenSnapshot>();
    snapshot->Path = document.Path;
    snapshot->Version = document.Version;
    snapshot->Document = document;
    snapshot->Document.Text.reset();  // Tail holds it
    if (document.Exists && document.Text) {
        // The same text as below, from the stored text rather than a second serialization.
        auto& tail = snapshot->Tail;
        const std::string time = Store::Json(document.UpdateTime).dump();
        tail.reserve(document.Text->size() + time.size() + 64);
        tail += "\"exists\":true,\"version\":";
        tail += std::to_string(document.Version);
        tail += ",\"data\":";
        tail += *document.Text;
        tail += ",\"updateTime\":";
        tail += time;
        return snapshot;
    }
    Store::Json body = Store::Json::object();
    body["exists"] = document.Exists;
    body["version"] = document.Version;
    if (document.Exists) {
        body["data"] = document.Data;
        body["updateTime"] = document.UpdateTime;
    }
    std::string text = body.dump();
    snapshot->Tail = text.substr(1, text.size() - 2);
    return snapshot;
}

std::string ListenSnapshot::Text(std::int64_t listenId, bool reset) const {
    // Reserved to the byte: the queued text is counted by its size against the listen budgets,
    // and growing by appends would leave it holding up to twice that.
    static constexpr std::string_view Head = "{\"op\":\"snapshot\",\"id\":";
    static constexpr std::string_view Reset = ",\"reset\":true";
    const std::string id = std::to_string(listenId);
    std::string text;
    text.reserve(Head.size() + id.size() + 1 + Tail.size() + (reset ? Reset.size() : 0) + 1);
    text += Head;
    text += id;
    text += ',';
    text += Tail;
    if (reset) {
        text += Reset;
    }
    text += '}';
    return text;
}

}  // namespace Whitmoor::Server::Api
