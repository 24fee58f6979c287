/*
 * Supplies the time and the random generators, falling back to the system's own when the settings
 * leave them out.
 */
#include "Server/Game/GameContext.h"

#include <cstdint>
#include <random>

#include "Server/Game/GameTime.h"
#include "Server/Game/SystemWallClock.h"

namespace Whitmoor::Server::Game {

GameContext::GameContext(Store::IDocumentStore& store, GameSettings settings)
    : _store(store), _settings(std::move(settings)), _clock(_settings.Clock) {
    // Guarantees a clock, which Now() dereferences without a check.
    if (!_clock) {
        _clock = std::make_shared<SystemWallClock>();
    }
}

std::string GameContext::NowText() const {
    return GameTime::Format(Now());
}

std::unique_ptr<Scripts::Common::Random::IRandomSource> GameContext::MakeRandom() const {
    if (_settings.MakeRandom) {
        return _settings.MakeRandom();
    }
    // Seeded from the operating system: who is Jack must not be guessable from the time.
    std::random_device device;
    // Two 32-bit draws make one 64-bit seed, one filling the upper half and the other the lower.
    const std::uint64_t seed = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    return Scripts::Common::Random::MakeSeededRandom(seed);
}

}  // namespace Whitmoor::Server::Game
