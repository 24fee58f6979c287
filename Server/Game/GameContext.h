#pragma once
// What every part of the game's server logic shares: the store, the settings, the clock and a
// fresh random source per decision. Thread-safe (the store is; the rest is read-only).
#include <memory>

#include "Scripts/Common/Random/IRandomSource.h"
#include "Server/Game/GameSettings.h"
#include "Server/Game/IWallClock.h"
#include "Server/Store/IDocumentStore.h"

namespace Whitmoor::Server::Game {

using Json = Store::Json;

class GameContext {
public:
    GameContext(Store::IDocumentStore& store, GameSettings settings);

    Store::IDocumentStore& Store() const { return _store; }
    const GameSettings& Settings() const { return _settings; }
    TimePoint Now() const { return _clock->Now(); }
    // The current time as the game's timestamp text.
    std::string NowText() const;
    std::unique_ptr<Scripts::Common::Random::IRandomSource> MakeRandom() const;

private:
    Store::IDocumentStore& _store;
    GameSettings _settings;
    std::shared_ptr<const IWallClock> _clock;
};

}  // namespace Whitmoor::Server::Game
