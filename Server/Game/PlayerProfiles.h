#pragma once
// Player profiles ("players"/{player id}): made on a player's first call with a default name, read
// by the game's functions, renamed by the player. Only the server touches the collection.
// Thread-safe.
#include <optional>
#include <string>

#include "Server/Game/GameContext.h"

namespace Whitmoor::Server::Game {

struct PlayerProfile {
    std::string Id;
    std::string Name;
    bool IsShinyName = false;

    // The reply form: {"id":..,"name":..}.
    Json ToReply() const;
};

class PlayerProfiles {
public:
    explicit PlayerProfiles(const GameContext& context) : _context(context) {}

    // The profile, made now when the player has none.
    PlayerProfile Ensure(const std::string& playerId) const;
    // The profile; when the player has none yet, a new one, and in create the op that makes it,
    // for the caller to commit with its own writes (it fails with AlreadyExists if another call
    // made one meanwhile).
    PlayerProfile Read(const std::string& playerId, std::optional<Store::WriteOp>& create) const;
    // Stores the name (checked and trimmed first) and returns the stored profile.
    PlayerProfile Rename(const std::string& playerId, const std::string& name) const;

private:
    static PlayerProfile FromData(const std::string& playerId, const Json& data);
    const GameContext& _context;
};

}  // namespace Whitmoor::Server::Game
