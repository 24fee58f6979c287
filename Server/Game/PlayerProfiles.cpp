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

PlayerProfile PlayerProfiles::Ensure(const std::string& playerId) const {
    auto& store = _context.Store();
    const auto path = GamePaths::Player(playerId);
    auto current = store.Get(path);
    if (current.Exists) {
        return FromData(playerId, current.Data);
    }
    const auto now = _context.NowText();
    Json data{{"id", playerId},
              {"name", PlayerNames::MakeDefault(_context.MakeRandom()->Range(0, 10000))},
              {"isShinyName", false},
              {"createdAt", now},
              {"updatedAt", now}};
    try {
        store.Write(WriteOp{WriteOp::Kind::Create, path, data, std::nullopt});
        return FromData(playerId, data);
    } catch (const StoreError& e) {
        // Two first calls at once: the other one made it.
        if (e.Code != StoreErrorCode::AlreadyExists) {
            throw;
        }
    }
    return FromData(playerId, store.Get(path).Data);
}

PlayerProfile PlayerProfiles::Rename(const std::string& playerId, const std::string& name) const {
    const std::string normalized = PlayerNames::Normalize(name);
    PlayerProfile profile = Ensure(playerId);
    _context.Store().Write(WriteOp{WriteOp::Kind::Update, GamePaths::Player(playerId),
                                   Json{{"name", normalized}, {"updatedAt", _context.NowText()}},
                                   std::nullopt});
    profile.Name = normalized;
    return profile;
}

}  // namespace Whitmoor::Server::Game
