#pragma once
// One version of one document, serialized once and shared by every listen that sends it. Keeps
// the version's data too: each listen checks its caller's read right on it before sending.
#include <cstdint>
#include <memory>
#include <string>

#include "Server/Store/IDocumentStore.h"

namespace Whitmoor::Server::Api {

class ListenSnapshot {
public:
    static std::shared_ptr<const ListenSnapshot> From(const Store::StoredDocument& document);

    // {"op":"snapshot","id":N,"exists":B,"version":V,"data":{..},"updateTime":T[,"reset":true]}
    std::string Text(std::int64_t listenId, bool reset) const;

    std::string Path;
    std::int64_t Version = 0;
    std::string Tail;                // "exists":...,"updateTime":"..." without the braces
    Store::StoredDocument Document;  // the version itself, for the read check (no Text)
};

}  // namespace Whitmoor::Server::Api
