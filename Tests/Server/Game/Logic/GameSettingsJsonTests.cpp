/*
 * Checks how the JSON settings of the game are read: given keys replace defaults, and a bad value
 * throws a runtime_error that names its key. The error cases compare the whole message, so
 * rewording one in the parser means changing it here too.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "Server/Game/GameSettingsJson.h"

namespace Whitmoor::Server::Game {
namespace {

using Json = nlohmann::ordered_json;

// The keys carry their unit in the name, and the seconds among them arrive as chrono durations,
// while timeLimitFinalVote stays a plain number.
TEST(GameSettingsJson, OverridesOnlyTheGivenKeys) {
    const auto settings = GameSettingsFromJson(Json::parse(
        R"({"fivePlayersAfterSeconds":5,"fourPlayersAfterSeconds":10,"timeLimitFinalVote":60,"leader":"always",)"
        R"("matchesPerPass":25,"maxOpenRoomsPerPlayer":5,"poolIdleAfterSeconds":90,"roomJoinMissesPerMinute":4,)"
        R"("closedRoomGraceSeconds":5})"));
    EXPECT_EQ(settings.FivePlayersAfter, std::chrono::seconds(5));
    EXPECT_EQ(settings.FourPlayersAfter, std::chrono::seconds(10));
    EXPECT_EQ(settings.TimeLimitFinalVote, 60);
    EXPECT_EQ(settings.Leader, GameSettings::LeaderMode::Always);
    EXPECT_EQ(settings.MatchesPerPass, 25U);
    EXPECT_EQ(settings.MaxOpenRoomsPerPlayer, 5U);
    EXPECT_EQ(settings.PoolIdleAfter, std::chrono::seconds(90));
    EXPECT_EQ(settings.RoomJoinMissesPerMinute, 4U);
    EXPECT_EQ(settings.ClosedRoomGrace, std::chrono::seconds(5));
    // Comparing with a default-constructed object keeps the default numbers out of the test, so
    // changing a default does not break it.
    const GameSettings defaults;
    EXPECT_EQ(settings.TimeLimitInvestigation, defaults.TimeLimitInvestigation);
    EXPECT_EQ(settings.UnstableAfter, defaults.UnstableAfter);
}

struct BadGame {
    const char* Json;
    const char* Message;
};

class GameSettingsJsonErrors : public testing::TestWithParam<BadGame> {};

TEST_P(GameSettingsJsonErrors, NameTheKey) {
    try {
        GameSettingsFromJson(Json::parse(GetParam().Json));
        // Reached only if nothing was thrown. FAIL records the failure and returns; it does not
        // throw, so the handler below cannot swallow it.
        FAIL() << "accepted " << GetParam().Json;
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().Message);
    }
}

// Type is told apart from range: "30" and 2.5 are no whole numbers, while 0 is one but lies below
// the minimum of 1. The unstableAfterSeconds case gives a single key, so its 40 is compared with
// the default disconnectedAfterSeconds; raising that default above 40 would make the input valid
// and fail the case.
INSTANTIATE_TEST_SUITE_P(
    Cases, GameSettingsJsonErrors,
    testing::Values(
        BadGame{R"({"timeLimitCrim":30})", "Config: unknown key \"game.timeLimitCrim\""},
        BadGame{R"({"timeLimitCrime":"30"})", "Config: \"game.timeLimitCrime\" must be a whole number"},
        BadGame{R"({"timeLimitCrime":0})", "Config: \"game.timeLimitCrime\" must be 1 to 3600"},
        BadGame{R"({"timeLimitCrime":2.5})", "Config: \"game.timeLimitCrime\" must be a whole number"},
        BadGame{R"({"matchesPerPass":0})", "Config: \"game.matchesPerPass\" must be 1 to 1000000"},
        BadGame{R"({"maxOpenRoomsPerPlayer":0})", "Config: \"game.maxOpenRoomsPerPlayer\" must be 1 to 100"},
        BadGame{R"({"leader":"sometimes"})", "Config: \"game.leader\" must be \"auto\" or \"always\""},
        BadGame{R"({"unstableAfterSeconds":40})",
                "Config: \"game.disconnectedAfterSeconds\" must be longer than "
                "\"game.unstableAfterSeconds\""},
        BadGame{R"([1])", "Config: \"game\" must be an object"}));

}  // namespace
}  // namespace Whitmoor::Server::Game
