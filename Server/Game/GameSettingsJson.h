#pragma once
// The "game" object of the server's config file over the default game settings, so a host can
// tune matchmaking, time limits and presence without a rebuild.
#include <nlohmann/json.hpp>

#include "Server/Game/GameSettings.h"

namespace Whitmoor::Server::Game {

// Keys (all optional): loopIntervalMs, fivePlayersAfterSeconds, fourPlayersAfterSeconds,
// ratingWindowBase, ratingWindowPerSecond, matchesPerPass, matchedTicketLifetimeSeconds,
// poolIdleAfterSeconds, timeLimitInvestigation, timeLimitCrime, timeLimitProvisionalVote,
// timeLimitFinalVote, unstableAfterSeconds, disconnectedAfterSeconds, finalVoteGraceSeconds,
// abandonedAfterSeconds, roomIdleAfterSeconds, maxOpenRoomsPerPlayer, roomJoinMissesPerMinute,
// maxEmotionMessages, rankingSize, leader ("auto" or "always"). Throws std::runtime_error naming
// the key for an unknown key, a wrong type or a value out of range.
GameSettings GameSettingsFromJson(const nlohmann::ordered_json& game, GameSettings settings = {});

}  // namespace Whitmoor::Server::Game
