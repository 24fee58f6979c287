#pragma once
// Who takes part in a match, as the game's documents say it: a key of the document's players map
// (or, for the emotion chat, of its messages map) that is the caller's id.
#include <string>

#include "Server/Store/IDocumentStore.h"

namespace Whitmoor::Server::Game {

class Participants {
public:
    // data[mapKey] is a map holding callerId.
    static bool Seats(const Store::Json& data, const std::string& callerId, const char* mapKey = "players");
};

}  // namespace Whitmoor::Server::Game
