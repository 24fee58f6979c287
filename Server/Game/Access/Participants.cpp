/*
 * Looks the caller's id up as a key of one map; a document or member of another shape seats
 * nobody.
 */
#include "Server/Game/Access/Participants.h"

namespace Whitmoor::Server::Game {

bool Participants::Seats(const Store::Json& data, const std::string& callerId, const char* mapKey) {
    if (!data.is_object()) {
        return false;
    }
    const auto map = data.find(mapKey);
    return map != data.end() && map->is_object() && map->contains(callerId);
}

}  // namespace Whitmoor::Server::Game
