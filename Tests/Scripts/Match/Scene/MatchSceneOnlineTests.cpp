#include "Tests/Scripts/Match/Scene/MatchSceneTestSupport.h"

#include <chrono>
#include <thread>

#include "Scripts/Common/Util/CountDownTimer.h"
#include "Scripts/Match/Common/Constants.h"
#include "Tests/Scripts/Match/Models/GameTestServer.h"
#include "Tests/Scripts/Match/Models/OnlineMatchTestSupport.h"

namespace Whitmoor::Tests {
namespace {

using MatchSceneTesting::MatchSceneClient;

// Runs frames that take no time on the scene's clock until the condition holds, so that replies
// from the server (which arrive on other threads) reach the scene; false after ten real seconds.
bool PumpUntil(MatchSceneClient& client, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        WrapperTestEnvironment::Get().MainThread().RunDue();
        client.App().Step(0.0);
        std::this_thread::yield();
    }
    return true;
}

// A rank match on the real server: the local player lets the turn's time run out, and the AI
// places the token for them, once.
TEST(MatchSceneOnline, TurnTimerRunningOutLetsTheAIMoveForTheLocalPlayer) {
    OnlinePlayers players(4);
    const auto matchId = players.QueueIntoRankMatch();
    players.JoinAll(matchId);
    const auto start = players.ReadMatch(players[0], matchId);
    const auto myId = start.TurnPlayerId;
    players.ActAs(players.ById(myId));

    MatchSceneClient client({}, false, myId);
    client.Load([&](auto& controller) {
        controller.SetOnlineMatchEssentialData(Scripts::Common::Constants::MatchType::Rank, 4, matchId, false,
                                               false);
    });
    ASSERT_TRUE(PumpUntil(client, [&] { return client.Latest().Id == matchId; })) << "the first record came";
    auto* controller = client.controller;
    client.Run(9.0);
    ASSERT_TRUE(client.RunUntil([&] { return controller->CanPlayerAct(); }, 20.0));
    ASSERT_NE(controller->PlayerTimer(), nullptr) << "the local turn starts the timer online";
    const float limit = client.Latest().GetTimeLimit();
    EXPECT_NEAR(controller->PlayerTimer()->TimeLimit(), limit, 1e-3);

    client.Run(limit - 0.5);
    EXPECT_TRUE(client.Latest().Tokens.at(myId).Position.IsSamePosition(
        Scripts::Match::Common::Constants::TokenInitialPosition))
        << "nothing moves before the time is up";
    client.Run(0.6);
    EXPECT_FALSE(controller->CanPlayerAct()) << "the time is up";
    // The AI's placement jumps after 0.5 s for 1 s, then is written and comes back.
    client.Run(1.7);
    ASSERT_TRUE(PumpUntil(client, [&] { return client.Latest().TurnPlayerId != myId; }))
        << "the AI's move for the local player reached the server and came back";
    const auto& placed = client.Latest();
    EXPECT_FALSE(placed.Tokens.at(myId).Position.IsSamePosition(
        Scripts::Match::Common::Constants::TokenInitialPosition));
    const auto key = "day" + std::to_string(placed.Day) + "Midday";
    ASSERT_TRUE(controller->BehavedAIs().contains(key));
    EXPECT_EQ(controller->BehavedAIs().at(key), std::vector<std::string>{myId});
    controller->BehaveByAI(myId, true);
    EXPECT_EQ(controller->BehavedAIs().at(key).size(), 1u)
        << "no second AI move for the local player that day";
}

}  // namespace
}  // namespace Whitmoor::Tests
