/*
 * Loads player profiles from the store and creates them on first use. Read writes nothing itself:
 * for an unknown player it returns a fresh profile along with the op that would store it, and
 * Ensure commits that op at once. Rename runs Ensure first, so its update has a document to work
 * on.
 */
#include "Server/Game/PlayerProfiles.h"

#include "Server/Game/GamePaths.h"
#include "Server/Game/PlayerNames.h"

namespace Whitmoor::Server::Game {

using Store::StoreError;
using Store::StoreErrorCode;
using Store::WriteOp;

Json PlayerProfile::ToReply() const {
    return Json{{"id", Id}, {"name", Name}};
}

PlayerProfile PlayerProfiles::FromData(const std::string& playerId, const Json& data) {
    PlayerProfile profile;
    profile.Id = playerId;
    profile.Name = data.value("name", "");
    profile.IsShinyName = data.value("isShinyName", false);
    return profile;
}

PlayerProfile PlayerProfiles::Read(const std::string& playerId, std::optional<WriteOp>& create) const {
    // Clears any op left by an earlier call, so a filled create means that this player had no
    // document.
    create.reset();
    const auto path = GamePaths::Player(playerId);
    auto current = _context.Store().Get(path);
    if (current.Exists) {
        return FromData(playerId, current.Data);
    }
    const auto now = _context.NowText();
    Json data{{"id", playerId},
              {"name", PlayerNames::MakeDefault(_context.MakeRandom()->Range(0, 10000))},
              {"isShinyName", false},
              {"createdAt", now},
              {"updatedAt", now}};
    // Built before data is moved into the op below.
    auto profile = FromData(playerId, data);
    create = WriteOp{WriteOp::Kind::Create, path, std::move(data), std::nullopt};
    return profile;
}

PlayerProfile PlayerProfiles::Ensure(const std::string& playerId) const {
    std::optional<WriteOp> create;
    auto profile = Read(playerId, create);
    if (!create) {
        return profile;
    }
    auto& store = _context.Store();
    try {
        store.Write(*create);
        return profile;
    } catch (const StoreError& e) {
        // Two first calls at once: the other one made it.
        if (e.Code != StoreErrorCode::AlreadyExists) {
            throw;
        }
    }
    // The other call drew its own random default name, so the profile built here was never stored
    // and the winner's has to be read back.
    return FromData(playerId, store.Get(create->Path).Data);
}

PlayerProfile PlayerProfiles::Rename(const std::string& playerId, const std::string& name) const {
    // Checked before Ensure, so a refused name throws without creating a profile.
    const std::string normalized = PlayerNames::Normalize(name);
    PlayerProfile profile = Ensure(playerId);
    _context.Store().Write(WriteOp{WriteOp::Kind::Update, GamePaths::Player(playerId),
                                   Json{{"name", normalized}, {"updatedAt", _context.NowText()}},
                                   std::nullopt});
    profile.Name = normalized;
    return profile;
}

}  // namespace Whitmoor::Server::Game
