/*
 * Lays the members of a JSON object over the settings passed in, so an absent key keeps the value
 * it came with. A table maps each accepted key to a small function that checks the value and
 * writes one field of the local copy. The members are walked once, and the rules that bind two
 * fields are tested on the result afterwards. A failed check throws, so the caller gets complete
 * settings or none.
 */
#include "Server/Game/GameSettingsJson.h"

#include <fmt/format.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>

namespace Whitmoor::Server::Game {

namespace {

using Json = nlohmann::ordered_json;

// Whole numbers only, within [low, high]: a config typo must not become a zero time limit.
long long Integer(const std::string& key, const Json& value, long long low, long long high) {
    // Tests the JSON type, not the value: 3.0 is held as a floating-point number and is refused
    // just like 2.5.
    if (!value.is_number_integer()) {
        throw std::runtime_error(fmt::format("Config: \"game.{}\" must be a whole number", key));
    }
    // An unsigned value above the long long range turns negative here. The callers pass a low
    // bound of 0 or more, so the range test still refuses it.
    const auto number = value.get<long long>();
    if (number < low || number > high) {
        throw std::runtime_error(fmt::format("Config: \"game.{}\" must be {} to {}", key, low, high));
    }
    return number;
}

}  // namespace

GameSettings GameSettingsFromJson(const Json& game, GameSettings settings) {
    if (!game.is_object()) {
        throw std::runtime_error("Config: \"game\" must be an object");
    }
    // 86400, the upper bound for the fields set through the seconds helper.
    constexpr long long Day = 24 * 3600;
    using Setter = std::function<void(const std::string&, const Json&)>;
    // Builds the setter of a duration field. The field is captured by reference, which holds
    // because settings and the table both live until this call returns; the bound is copied
    // because the helper's parameter is gone by the time the setter runs. A low of 0 accepts a
    // zero wait, a low of 1 refuses it.
    auto seconds = [](std::chrono::seconds& field, long long low) {
        return Setter([&field, low](const std::string& key, const Json& value) {
            field = std::chrono::seconds(Integer(key, value, low, Day));
        });
    };
    auto limit = [](int& field) {
        return Setter([&field](const std::string& key, const Json& value) {
            field = static_cast<int>(Integer(key, value, 1, 3600));
        });
    };
    const std::map<std::string, Setter> setters{
        {"loopIntervalMs",
         [&](const std::string& key, const Json& value) {
             // Milliseconds, unlike the keys ending in Seconds: 500 means half a second, and 5 is
             // refused as below 10.
             settings.LoopInterval = std::chrono::milliseconds(Integer(key, value, 10, 60'000));
         }},
        {"fivePlayersAfterSeconds", seconds(settings.FivePlayersAfter, 0)},
        {"fourPlayersAfterSeconds", seconds(settings.FourPlayersAfter, 0)},
        {"ratingWindowBase",
         [&](const std::string& key, const Json& value) {
             settings.RatingWindowBase = static_cast<int>(Integer(key, value, 0, 100'000));
         }},
        {"ratingWindowPerSecond",
         [&](const std::string& key, const Json& value) {
             settings.RatingWindowPerSecond = static_cast<int>(Integer(key, value, 0, 100'000));
         }},
        {"matchesPerPass",
         [&](const std::string& key, const Json& value) {
             settings.MatchesPerPass = static_cast<std::size_t>(Integer(key, value, 1, 1'000'000));
         }},
        {"matchedTicketLifetimeSeconds", seconds(settings.MatchedTicketLifetime, 1)},
        {"poolIdleAfterSeconds", seconds(settings.PoolIdleAfter, 1)},
        {"timeLimitInvestigation", limit(settings.TimeLimitInvestigation)},
        {"timeLimitCrime", limit(settings.TimeLimitCrime)},
        {"timeLimitProvisionalVote", limit(settings.TimeLimitProvisionalVote)},
        {"timeLimitFinalVote", limit(settings.TimeLimitFinalVote)},
        {"unstableAfterSeconds", seconds(settings.UnstableAfter, 1)},
        {"disconnectedAfterSeconds", seconds(settings.DisconnectedAfter, 1)},
        {"finalVoteGraceSeconds", seconds(settings.FinalVoteGrace, 0)},
        {"abandonedAfterSeconds", seconds(settings.AbandonedAfter, 1)},
        {"roomIdleAfterSeconds", seconds(settings.RoomIdleAfter, 1)},
        {"closedRoomGraceSeconds", seconds(settings.ClosedRoomGrace, 0)},
        {"maxOpenRoomsPerPlayer",
         [&](const std::string& key, const Json& value) {
             settings.MaxOpenRoomsPerPlayer = static_cast<std::size_t>(Integer(key, value, 1, 100));
         }},
        {"roomJoinMissesPerMinute",
         [&](const std::string& key, const Json& value) {
             settings.RoomJoinMissesPerMinute = static_cast<std::size_t>(Integer(key, value, 1, 10'000));
         }},
        {"maxEmotionMessages",
         [&](const std::string& key, const Json& value) {
             settings.MaxEmotionMessages = static_cast<std::size_t>(Integer(key, value, 1, 100'000));
         }},
        {"rankingSize",
         [&](const std::string& key, const Json& value) {
             settings.RankingSize = static_cast<std::size_t>(Integer(key, value, 1, 10'000));
         }},
        {"leader",
         [&](const std::string& key, const Json& value) {
             const std::string mode = value.is_string() ? value.get<std::string>() : "";
             // The comparison is exact and case-sensitive, so "Auto" ends in the throw below.
             if (mode == "auto") {
                 settings.Leader = GameSettings::LeaderMode::Auto;
             } else if (mode == "always") {
                 settings.Leader = GameSettings::LeaderMode::Always;
             } else {
                 throw std::runtime_error(
                     fmt::format("Config: \"game.{}\" must be \"auto\" or \"always\"", key));
             }
         }},
    };
    for (const auto& [key, value] : game.items()) {
        const auto setter = setters.find(key);
        // A misspelt key fails here; if it were skipped, the old value would stay in force
        // unnoticed.
        if (setter == setters.end()) {
            throw std::runtime_error(fmt::format("Config: unknown key \"game.{}\"", key));
        }
        setter->second(key, value);
    }
    // Tested after the loop because either field may come from the file or from the settings
    // passed in, and the order of the keys must not matter. Equal values are refused: 30 and 30
    // would leave no span between the two thresholds.
    if (settings.DisconnectedAfter <= settings.UnstableAfter) {
        throw std::runtime_error(
            "Config: \"game.disconnectedAfterSeconds\" must be longer than \"game.unstableAfterSeconds\"");
    }
    // Equal values pass: with both at 60, MatchGrouping makes a match of five when exactly five
    // wait and of four when only four do.
    if (settings.FourPlayersAfter < settings.FivePlayersAfter) {
        throw std::runtime_error(
            "Config: \"game.fourPlayersAfterSeconds\" must not be shorter than "
            "\"game.fivePlayersAfterSeconds\"");
    }
    return settings;
}

}  // namespace Whitmoor::Server::Game
