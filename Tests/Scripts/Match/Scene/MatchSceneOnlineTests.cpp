#include "Tests/Scripts/Match/Scene/MatchSceneTestSupport.h"

#include "Scripts/Match/UI/MatchPlayerView.h"

#include "Scripts/Match/EmotionChat/EmotionRootView.h"
#include "Scripts/Match/EmotionChat/EmotionView.h"
#include "Scripts/Match/EmotionChat/EmotionsListView.h"

#include <chrono>
#include <thread>

#include "Platform/Engine/Board/BoardToken.h"
#include "Platform/Engine/Board/BoardView.h"
#include "Platform/Engine/UI/Image.h"
#include "Scripts/Common/FirebaseWrappers/FirebaseFirestoreClient.h"
#include "Scripts/Common/Util/CountDownTimer.h"
#include "Scripts/Match/Common/Constants.h"
#include "Scripts/Match/EmotionChat/EmotionChatEntity.h"
#include "Scripts/Match/EmotionChat/EmotionChatModel.h"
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

// A rank match with the chat on: the local player opens the stamp list and closes it again, which
// sends nothing, then picks a stamp; the balloon shows by their own token once the server's
// snapshot brings the stamp back.
TEST(MatchSceneOnline, AStampPickedFromTheListShowsByTheOwnTokenOnceStored) {
    using Scripts::Match::EmotionChat::EmotionRootView;
    using Scripts::Match::EmotionChat::EmotionView;
    OnlinePlayers players(4);
    const auto matchId = players.QueueIntoRankMatch();
    players.JoinAll(matchId);
    const auto myId = players[0].Id();
    players.ActAs(players[0]);
    auto stored = [&] {
        const auto chat = Await(Scripts::Common::FirebaseWrappers::FirebaseFirestoreClient::GetOne<
                                Scripts::Match::EmotionChat::EmotionChatEntity>(
            Scripts::Match::EmotionChat::EmotionChatModel::CollectionName, matchId));
        return chat && *chat ? (*chat)->Messages.at(myId).size() : 99u;
    };

    MatchSceneClient client({}, false, myId);
    client.Load([&](auto& controller) {
        controller.SetOnlineMatchEssentialData(Scripts::Common::Constants::MatchType::Rank, 4, matchId, false,
                                               true);
    });
    ASSERT_TRUE(PumpUntil(client, [&] { return client.Latest().Id == matchId; })) << "the first record came";
    auto* controller = client.controller;
    auto* root = controller->View().EmotionArea().FindAs<EmotionRootView>("EmotionRootView");
    ASSERT_NE(root, nullptr) << "the chat is on in a rank match";
    ASSERT_EQ(root->List().EmotionButtons().size(), 14u);
    auto& openX = root->OpenButtonAnchor();
    EXPECT_GT(openX.Position().x, 0.0f) << "no sending before the board is presented";

    client.Run(9.0);
    ASSERT_TRUE(client.RunUntil([&] { return openX.Position().x < 0.0f; }, 20.0))
        << "the end of the start presentation lets the player send";
    client.Run(0.6);
    client.Tap(root->OpenButton().WorldCenter());
    client.Run(0.6);
    ASSERT_TRUE(root->IsListShown());
    EXPECT_GT(openX.Position().x, 0.0f) << "the open button makes way for the list";
    client.Tap(root->HideButton().WorldCenter());
    client.Run(0.6);
    EXPECT_FALSE(root->IsListShown());
    EXPECT_LT(openX.Position().x, 0.0f) << "closing the list without a stamp leaves sending allowed";
    EXPECT_EQ(stored(), 0u) << "nothing was sent";

    client.Tap(root->OpenButton().WorldCenter());
    client.Run(0.6);
    client.Shot("emotion-list-open");
    auto* balloon = controller->View().EmotionArea().FindAs<EmotionView>("EmotionView_" + myId);
    ASSERT_NE(balloon, nullptr);
    client.Tap(root->List().EmotionButtons().at(4)->WorldCenter());
    EXPECT_FALSE(balloon->IsActiveSelf()) << "the own stamp waits for the server";
    ASSERT_TRUE(PumpUntil(client, [&] { return balloon->IsActiveSelf(); })) << "the stamp came back";
    client.Run(0.35);
    EXPECT_EQ(stored(), 1u);
    EXPECT_GT(openX.Position().x, 0.0f) << "one stamp, then wait for the next presentation";
    EXPECT_NE(balloon->Stamp().Sprite().name.find("emojis_4"), std::string::npos);

    auto* token = controller->TokenObject(myId);
    ASSERT_NE(token, nullptr);
    const auto top =
        controller->Board().WorldToCanvas(token->Anchor(Platform::Engine::Board::TokenAnchor::Top));
    ASSERT_TRUE(top);
    const int row = token->Token().Position.Z;
    const auto expected = *top + EmotionView::Offset(row);
    EXPECT_NEAR(balloon->WorldCenter().y, expected.y, 1.0f);
    // Beside the board the token stands by the player panels: the balloon moves right of them.
    EXPECT_GE(balloon->WorldCenter().x, expected.x - 1.0f);
    EXPECT_LT(balloon->WorldCenter().x, expected.x + 300.0f) << "still by its token";
    EXPECT_FLOAT_EQ(balloon->Balloon().Rotation().z, EmotionView::BalloonAngle(row));
    const auto bounds = balloon->Geometry().WorldBounds();
    EXPECT_GE(bounds.y, 0.0f) << "on the screen";
    for (auto* panel : controller->View().PlayerViews()) {
        const auto area = panel->Geometry().WorldBounds();
        const bool covers = bounds.x < area.x + area.width && bounds.x + bounds.width > area.x &&
                            bounds.y < area.y + area.height && bounds.y + bounds.height > area.y;
        EXPECT_FALSE(covers) << "the balloon covers a player's panel";
    }
    client.Shot("emotion-own-stamp");
}

}  // namespace
}  // namespace Whitmoor::Tests
