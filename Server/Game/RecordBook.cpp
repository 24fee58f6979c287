/*
 * Loads one player's record for a season and type, or an empty one when none is stored, together
 * with the document's version.
 */
#include "Server/Game/RecordBook.h"

#include "Server/Game/GamePaths.h"

namespace Whitmoor::Server::Game {

StoredRecord RecordBook::Read(Store::IDocumentStore& store, int season, const std::string& type,
                              const std::string& playerId, const std::string& playerName) {
    const auto document = store.Get(GamePaths::Record(season, type, playerId));
    StoredRecord stored;
    // Copied before the branch, so the caller gets the store's version even when no record exists
    // yet.
    stored.Version = document.Version;
    if (document.Exists) {
        stored.Record = RecordEntity::FromJson(document.Data);
        // The path, not the data, says whose record and which season it is.
        stored.Record.PlayerId = playerId;
        stored.Record.Season = season;
        stored.Record.Type = type;
    } else {
        // The only use of playerName; a stored record is not updated with it.
        stored.Record = RecordEntity::Empty(playerId, playerName, season, type);
    }
    return stored;
}

}  // namespace Whitmoor::Server::Game
