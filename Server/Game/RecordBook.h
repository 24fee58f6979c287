#pragma once
// Reads players' records of a season and match type, with the version each was read at so a
// result can be written only over exactly what it was computed from. Thread-safe.
#include <cstdint>
#include <string>

#include "Server/Game/RecordEntity.h"
#include "Server/Store/IDocumentStore.h"

namespace Whitmoor::Server::Game {

struct StoredRecord {
    RecordEntity Record;
    std::int64_t Version = 0;  // 0: the player has no record yet
};

class RecordBook {
public:
    // The stored record, or an empty one when the player has none.
    static StoredRecord Read(Store::IDocumentStore& store, int season, const std::string& type,
                             const std::string& playerId, const std::string& playerName);
};

}  // namespace Whitmoor::Server::Game
