#include "Tests/Scripts/Match/Scene/MatchSceneTestSupport.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <thread>

#include "Platform/Backend/ListenerConnection.h"
#include "Platform/Engine/Board/BoardTile.h"
#include "Platform/Engine/Board/BoardToken.h"
#include "Platform/Engine/Board/BoardView.h"
#include "Platform/Engine/UI/Image.h"
#include "Scripts/Common/FirebaseWrappers/FirebaseFirestoreClient.h"
#include "Scripts/Common/Util/CountDownTimer.h"
#include "Scripts/Match/Common/Constants.h"
#include "Scripts/Match/EmotionChat/EmotionChatEntity.h"
#include "Scripts/Match/EmotionChat/EmotionChatModel.h"
#include "Scripts/Match/EmotionChat/EmotionRootView.h"
#include "Scripts/Match/EmotionChat/EmotionView.h"
#include "Scripts/Match/EmotionChat/EmotionsListView.h"
#include "Scripts/Match/UI/MatchPlayerView.h"
#include "Scripts/Match/UI/MatchUIStyle.h"
#include "Scripts/Match/UI/PhaseCutInView.h"
#include "Tests/Scripts/Match/Models/GameTestServer.h"
#include "Tests/Scripts/Match/Models/OnlineMatchTestSupport.h"
#include "Tests/Scripts/Match/Scene/OnlineSceneSupport.h"

namespace Whitmoor::Tests {
namespace {

using MatchSceneTesting::OnlineSceneMatch;
using Scripts::Match::Scene::MatchController;
using Phase = Scripts::Common::Constants::MatchPhase;
using Scripts::Common::MatchInProgress::MatchInProgressManager;

// A rank match on the real server: the first player lets the turn's time run out, and the AI
// places the token for them, once.
TEST(MatchSceneOnline, TurnTimerRunningOutLetsTheAIMoveForTheLocalPlayer) {
    OnlineSceneMatch match([](const auto& start) { return start.TurnPlayerId; });
    const auto myId = match.myId;
    match.Open(false);
    auto* controller = &match.Controller();
    match.Run(9.0);
    ASSERT_TRUE(match.RunUntil([&] { return controller->CanPlayerAct(); }, 20.0));
    ASSERT_NE(controller->PlayerTimer(), nullptr) << "the local turn starts the timer online";
    const float limit = match.Latest().GetTimeLimit();
    EXPECT_NEAR(controller->PlayerTimer()->TimeLimit(), limit, 1e-3);

    match.Run(limit - 0.5);
    EXPECT_TRUE(match.Latest().Tokens.at(myId).Position.IsSamePosition(
        Scripts::Match::Common::Constants::TokenInitialPosition))
        << "nothing moves before the time is up";
    match.Run(0.6);
    EXPECT_FALSE(controller->CanPlayerAct()) << "the time is up";
    // The AI's placement jumps after 0.5 s for 1 s, then is written and comes back.
    match.Run(1.7);
    ASSERT_TRUE(match.Pump([&] { return match.Latest().TurnPlayerId != myId; }))
        << "the AI's move for the local player reached the server and came back";
    const auto& placed = match.Latest();
    EXPECT_FALSE(placed.Tokens.at(myId).Position.IsSamePosition(
        Scripts::Match::Common::Constants::TokenInitialPosition));
    const auto key = "day" + std::to_string(placed.Day) + "Midday";
    ASSERT_TRUE(controller->BehavedAIs().contains(key));
    EXPECT_EQ(controller->BehavedAIs().at(key), std::vector<std::string>{myId});
    controller->BehaveByAI(myId, true);
    EXPECT_EQ(controller->BehavedAIs().at(key).size(), 1u)
        << "no second AI move for the local player that day";
}

// Every other seat silent since the start: the server counts them disconnected and the scene's
// client, the only one connected, is the master client that plays them.
void DisconnectEveryoneElse(OnlineSceneMatch& match) {
    GameTestServer::Get().Tick();
    match.PresencePass(std::chrono::seconds(31), {});
    ASSERT_TRUE(match.Pump([&] {
        auto* view = match.Controller().View().PlayerViewOf(match.Others().front());
        return view != nullptr && view->NameText().PlainText().find("AI") != std::string::npos;
    })) << "the scene shows the silent seats as played by the AI";
}

// The local Jack plays day 1 and the first night through taps, lets the time run out on day 2's
// placement and crime, votes provisionally and finally through taps; the master client plays
// every silent seat once per day and phase; the backend's result ends the match.
TEST(MatchSceneOnline, RankMatchPlayedThroughTapsWithTheMasterClientPlayingTheSilentSeats) {
    OnlineSceneMatch match([](const auto& start) { return start.FindJackPlayerId(); });
    auto& client = match.Open(false);
    ASSERT_NO_FATAL_FAILURE(DisconnectEveryoneElse(match));
    auto marker = MatchInProgressManager::Instance().GetMatchInProgress();
    ASSERT_TRUE(marker.has_value()) << "a rank match is marked while it runs";
    EXPECT_EQ(marker->MatchId, match.matchId);

    // Day 1: the local placement through the tile and the pop-up.
    ASSERT_TRUE(match.RunUntil([&] { return match.At(Phase::Midday, 1) && match.MyMoveAllowed(); }, 120.0))
        << match.Describe();
    // Of the tiles with the most free neighbours: the seats' placements, drawn at random, seldom
    // hem Jack in; when they do, the night skips by force instead.
    const auto movable = client.ViewModel().FindMovableTiles();
    const auto freeNeighbours = [&](const Scripts::Match::Entities::TileEntity& tile) {
        return std::count_if(movable.begin(), movable.end(), [&](const auto& other) {
            return other.Position.IsAdjacentPosition(tile.Position);
        });
    };
    long most = 0;
    for (const auto& tile : movable) {
        most = std::max<long>(most, freeNeighbours(tile));
    }
    std::vector<Scripts::Match::Entities::TileEntity> roomy;
    std::copy_if(movable.begin(), movable.end(), std::back_inserter(roomy),
                 [&](const auto& tile) { return freeNeighbours(tile) == most; });
    match.TapTileAndConfirm(roomy);
    ASSERT_TRUE(match.RunUntil(
        [&] { return (match.At(Phase::Night, 1) && match.MyMoveAllowed()) || match.At(Phase::Midday, 2); },
        120.0))
        << "the silent seats placed their tokens: " << match.Describe();
    const auto key = [](int day, const char* phase) { return "day" + std::to_string(day) + phase; };
    EXPECT_EQ(match.Controller().BehavedAIs().at(key(1, "Midday")).size(), match.Others().size())
        << "the AI moved for each silent seat once, and not for the local player";

    if (match.At(Phase::Night, 1)) {
        for (const auto& id : match.Others()) {
            EXPECT_FALSE(match.Latest().Tokens.at(id).Position.IsSamePosition(
                Scripts::Match::Common::Constants::TokenInitialPosition))
                << id;
        }
        // Night 1: the local crime through the tile and the pop-up.
        match.TapTileAndConfirm(client.ViewModel().FindCrimableTiles());
        ASSERT_TRUE(match.RunUntil([&] { return match.At(Phase::Midday, 2); }, 30.0));
        ASSERT_TRUE(MatchSceneTesting::MatchEntity(match.Latest()).FindHistory(1).CrimeTile.has_value())
            << "the crime was committed";
    } else {
        EXPECT_FALSE(MatchSceneTesting::MatchEntity(match.Latest()).FindHistory(1).CrimeTile.has_value())
            << "a Jack hemmed in skipped by force";
    }

    // Day 2: the time runs out; the AI places the local token once.
    ASSERT_TRUE(match.RunUntil([&] { return match.At(Phase::Midday, 2) && match.MyMoveAllowed(); }, 120.0))
        << match.Describe();
    ASSERT_NE(match.Controller().PlayerTimer(), nullptr);
    match.Run(match.Latest().GetTimeLimit() + 0.1);
    match.Run(1.6);
    ASSERT_TRUE(match.Pump([&] { return match.Latest().TurnPlayerId != match.myId; }))
        << "the AI's placement for the local player came back";
    EXPECT_FALSE(match.Latest()
                     .Tokens.at(match.myId)
                     .Position.IsSamePosition(Scripts::Match::Common::Constants::TokenInitialPosition));

    // Night 2: the time runs out and the crime is committed at once, without the AI's night pause.
    ASSERT_TRUE(
        match.RunUntil([&] { return match.At(Phase::Night, 2) || match.At(Phase::ProvisionalVote); }, 120.0))
        << match.Describe();
    // The seats' placements are drawn at random; a Jack hemmed in skips by force instead.
    const bool canAct = !client.ViewModel().FindCrimableTiles().empty();
    ASSERT_TRUE(match.RunUntil([&] { return !canAct || match.MyMoveAllowed(); }, 30.0)) << match.Describe();
    EXPECT_EQ(match.Controller().BehavedAIs().at(key(2, "Midday")).size(), match.Others().size() + 1)
        << "every seat but the local one by the master client, the local one on time-out";
    if (canAct) {
        match.Run(match.Latest().GetTimeLimit() - 0.2);
        EXPECT_TRUE(match.At(Phase::Night, 2)) << "nothing is committed before the time is up";
        match.Run(0.3);
        EXPECT_TRUE(match.Pump([&] { return !match.At(Phase::Night); }))
            << "the AI's crime for the local Jack went out with no pause";
    }

    // Provisional vote through the vote button.
    ASSERT_TRUE(
        match.RunUntil([&] { return match.At(Phase::ProvisionalVote) && match.MyMoveAllowed(); }, 400.0))
        << match.Describe();
    const auto accused = match.Others().front();
    client.Run(0.5);
    client.Tap(client.VotePoint(accused));
    ASSERT_TRUE(match.Pump([&] {
        for (const auto& vote : match.Latest().ProvisionalVotes) {
            if (vote.VoterId == match.myId) {
                return vote.VotedId == accused;
            }
        }
        return false;
    })) << "the local provisional vote was written";

    // Final vote through the vote button: only the local entry, the waiting cut-in, then the result.
    ASSERT_TRUE(match.RunUntil(
        [&] { return match.At(Phase::FinalVote) && match.Controller().CanPlayerAct(); }, 120.0));
    client.Run(0.5);
    client.Tap(client.VotePoint(accused));
    ASSERT_TRUE(match.Pump([&] { return match.Latest().IsFinishedFinalVote(match.myId); }));
    EXPECT_EQ(match.Latest().FinalVotes.size(), 1u) << "the local client writes only its own vote";
    match.Run(1.5);
    const auto waiting = Scripts::Match::UI::Style::Term("Whitmoor/MatchPhaseCutInWaitingFinalVotes");
    EXPECT_EQ(match.Controller().View().CutIn().MainText().PlainText(), waiting);
    EXPECT_TRUE(match.Controller().View().CutIn().Panel().IsActiveInHierarchy());
    match.Run(5.0);
    EXPECT_EQ(match.Controller().View().CutIn().MainText().PlainText(), waiting)
        << "the cut-in waits for the backend's result";
    EXPECT_TRUE(client.results.empty());

    GameTestServer::Get().Tick();
    ASSERT_TRUE(match.Pump([&] { return match.At(Phase::Result); })) << "the backend's result came";
    ASSERT_TRUE(match.RunUntil([&] { return !client.results.empty(); }, 60.0));
    EXPECT_EQ(client.results.size(), 1u);
    EXPECT_EQ(client.results.front().MatchEntity.Id, match.matchId);
    EXPECT_FALSE(client.results.front().IsReplay);
    EXPECT_FALSE(MatchInProgressManager::Instance().GetMatchInProgress().has_value())
        << "the marker is cleared at the end";
}

// The detective of the lowest seat: the master client while its client is connected.
std::string LowestSeatedDetective(const MatchSceneTesting::MatchEntity& start) {
    std::string best;
    for (const auto& [id, player] : start.Players) {
        if (player.Identity != "Jack" && (best.empty() || player.Order < start.Players.at(best).Order)) {
            best = id;
        }
    }
    return best;
}

bool Has(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The local detective of the lowest seat is the master client. One seat plays itself until its
// heartbeats stop mid-match; the master client then plays it. The local player lets the time run
// out in both votes: the AI votes for them once, never for themselves.
TEST(MatchSceneOnline, ASeatThatDropsIsPlayedByTheMasterClientAndTheVotesTimeOut) {
    std::string self;
    OnlineSceneMatch match(LowestSeatedDetective);
    for (const auto& id : match.Others()) {
        if (match.start.Players.at(id).Identity != "Jack" && self.empty()) {
            self = id;
        }
    }
    auto& client = match.Open(false);
    match.Heartbeat(self);
    GameTestServer::Get().Tick();
    match.PresencePass(std::chrono::seconds(31), {self});

    // Day 1: the local player taps, the seat plays itself, the master client plays the rest.
    ASSERT_TRUE(match.RunUntil(
        [&] {
            if (match.At(Phase::Midday, 1) && match.Latest().TurnPlayerId == self &&
                match.Controller().CanAIAct()) {
                match.PlaySeat(self, [](MatchSceneTesting::MatchEntity& m) {
                    m.PlaceToken(m.FindMovableTiles().front().Position);
                });
                match.Pump([&] { return match.Latest().TurnPlayerId != self; });
                match.PresencePass(std::chrono::seconds(13), {});
            }
            if (match.At(Phase::Midday, 1) && match.MyMoveAllowed()) {
                match.TapTileAndConfirm(client.ViewModel().FindMovableTiles());
            }
            return match.At(Phase::Night, 1);
        },
        120.0))
        << match.Describe();
    const auto key = [](int day, const char* phase) { return "day" + std::to_string(day) + phase; };
    EXPECT_FALSE(Has(match.Controller().BehavedAIs().at(key(1, "Midday")), self)) << "the seat played itself";
    EXPECT_FALSE(Has(match.Controller().BehavedAIs().at(key(1, "Midday")), match.myId));

    // The seat's heartbeats stopped after its move: unstable for a while; Jack's seat is gone.
    auto* seatView = match.Controller().View().PlayerViewOf(self);
    EXPECT_TRUE(seatView->DisconnectedIcon().IsActiveInHierarchy()) << "the unstable seat's icon shows";
    client.Shot("online-statuses-unstable-and-disconnected");
    // A detective's night: the player views fade out and the camera closes in on the own token.
    match.Run(6.0);
    client.Shot("online-night-detective");

    match.PresencePass(std::chrono::seconds(20), {});
    ASSERT_TRUE(match.Pump([&] { return seatView->NameText().PlainText().find("AI") != std::string::npos; }))
        << "the dropped seat is shown as played by the AI";

    // Day 2: the master client plays the dropped seat.
    ASSERT_TRUE(match.RunUntil(
        [&] {
            if (match.At(Phase::Midday, 2) && match.MyMoveAllowed()) {
                match.TapTileAndConfirm(client.ViewModel().FindMovableTiles());
            }
            return match.At(Phase::Night, 2);
        },
        120.0))
        << match.Describe();
    EXPECT_TRUE(Has(match.Controller().BehavedAIs().at(key(2, "Midday")), self));

    // Provisional vote: the time runs out.
    ASSERT_TRUE(
        match.RunUntil([&] { return match.At(Phase::ProvisionalVote) && match.MyMoveAllowed(); }, 400.0))
        << match.Describe();
    match.Run(1.0);
    client.Shot("online-provisional-vote");
    match.Run(match.Latest().GetTimeLimit());
    ASSERT_TRUE(match.Pump([&] {
        return std::any_of(match.Latest().ProvisionalVotes.begin(), match.Latest().ProvisionalVotes.end(),
                           [&](const auto& vote) { return vote.VoterId == match.myId; });
    })) << match.Describe();
    for (const auto& vote : match.Latest().ProvisionalVotes) {
        EXPECT_NE(vote.VotedId, vote.VoterId);
    }

    // Final vote: the time runs out; the AI's vote is the local player's own entry only.
    ASSERT_TRUE(match.RunUntil(
        [&] { return match.At(Phase::FinalVote) && match.Controller().CanPlayerAct(); }, 120.0))
        << match.Describe();
    match.Run(match.Latest().GetTimeLimit() + 0.1);
    ASSERT_TRUE(match.Pump([&] { return match.Latest().IsFinishedFinalVote(match.myId); }));
    EXPECT_EQ(match.Latest().FinalVotes.size(), 1u);
    EXPECT_NE(match.Latest().FinalVotes.at(match.myId).VotedId, match.myId);
    match.Run(2.0);
    EXPECT_EQ(match.Controller().View().CutIn().MainText().PlainText(),
              Scripts::Match::UI::Style::Term("Whitmoor/MatchPhaseCutInWaitingFinalVotes"));
    client.Shot("online-final-vote-waiting");
    match.Controller().BehaveByAI(match.myId, true);
    EXPECT_EQ(match.Latest().FinalVotes.size(), 1u) << "one AI vote for the local player";

    match.PresencePass(std::chrono::seconds(1), {});
    ASSERT_TRUE(match.Pump([&] { return match.At(Phase::Result); })) << "the backend's result came";
    ASSERT_TRUE(match.RunUntil([&] { return !client.results.empty(); }, 60.0)) << match.Describe();
}

// The server refuses the local player's write: the error pop-up leaves the match and the stored
// record keeps the turn. The client starts again (as after a restart) into the match in progress:
// the board is rebuilt at the stored state, the rank match is marked again, and play goes on.
TEST(MatchSceneOnline, ARefusedWriteLeavesThroughThePopUpAndReEntryGoesOnFromTheStoredRecord) {
    OnlineSceneMatch match([](const auto& start) { return start.FindJackPlayerId(); });
    auto& first = match.Open(false);
    ASSERT_NO_FATAL_FAILURE(DisconnectEveryoneElse(match));
    ASSERT_TRUE(match.RunUntil([&] { return match.At(Phase::Midday, 1) && match.MyMoveAllowed(); }, 120.0))
        << match.Describe();
    match.TapTileAndConfirm(first.ViewModel().FindMovableTiles());
    ASSERT_TRUE(match.RunUntil([&] { return match.At(Phase::Night, 1) && match.MyMoveAllowed(); }, 120.0))
        << match.Describe();
    match.TapTileAndConfirm(first.ViewModel().FindCrimableTiles());
    ASSERT_TRUE(match.RunUntil([&] { return match.At(Phase::Midday, 2) && match.MyMoveAllowed(); }, 120.0))
        << match.Describe();

    // A seat counts as not joined any more: the server refuses every move.
    const auto path =
        std::string(Scripts::Match::Models::OnlineMatchModel::MatchesCollectionName) + "/" + match.matchId;
    const auto seatJoined = "players." + match.Others().front() + ".isJoined";
    Server::Store::WriteOp unjoin{Server::Store::WriteOp::Kind::Update, path, {{seatJoined, false}}, {}};
    GameTestServer::Get().Store().Write(unjoin);
    ASSERT_TRUE(match.Pump([&] { return !match.Latest().Players.at(match.Others().front()).IsJoined; }));
    auto* popUp = Scripts::Common::UI::PopUpCanvas::Instance();
    const auto refused = match.TapTileAndConfirm(first.ViewModel().FindMovableTiles());
    ASSERT_TRUE(match.AfterMyPlacement(refused, [&] { return popUp->IsShown(); }))
        << "the error pop-up; " << match.Describe();
    EXPECT_TRUE(match.Controller().IsDisposed());
    first.Run(0.5);
    first.Shot("online-error-pop-up");
    first.Tap(popUp->RightButton().WorldCenter());
    first.Run(0.5);
    EXPECT_EQ(first.App().Scenes().Current()->Name(), MatchController::TitleSceneName) << "left to the title";
    const auto stored = match.players.ReadMatch(match.Me(), match.matchId);
    EXPECT_EQ(stored.TurnPlayerId, match.myId) << "the refused move changed nothing";

    // Restart: the start-up cleared the marker; the match is re-entered.
    GameTestServer::Get().Store().Write(
        {Server::Store::WriteOp::Kind::Update, path, {{seatJoined, true}}, {}});
    MatchInProgressManager::Instance().Clear();
    auto& again = match.Open(true);
    match.Run(MatchController::ReturnDelaySeconds + 4.0);
    // The phase is presented again and its closing callback starts the local turn's timer.
    ASSERT_TRUE(match.RunUntil(
        [&] { return match.MyMoveAllowed() && match.Controller().PlayerTimer() != nullptr; }, 30.0))
        << match.Describe();
    for (const auto& [id, token] : stored.Tokens) {
        auto* object = match.Controller().TokenObject(id);
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(object->Token().Position.IsSamePosition(token.Position)) << id;
    }
    auto crime = MatchSceneTesting::MatchEntity(stored).FindHistory(1).CrimeTile;
    ASSERT_TRUE(crime.has_value());
    EXPECT_NEAR(std::abs(again.TileAt(crime->Position)->Board()->Rotation().z), 180.0f, 1e-3f)
        << "the crime tile lies turned over";
    const auto marker = MatchInProgressManager::Instance().GetMatchInProgress();
    ASSERT_TRUE(marker.has_value()) << "the re-entered rank match is marked while it runs";
    EXPECT_EQ(marker->MatchId, match.matchId);
    again.Shot("online-re-entered-day-2");

    const auto placed = match.TapTileAndConfirm(again.ViewModel().FindMovableTiles());
    ASSERT_TRUE(match.AfterMyPlacement(placed, [&] { return match.Latest().TurnPlayerId != match.myId; }))
        << match.Describe();
    EXPECT_FALSE(
        match.Latest().Tokens.at(match.myId).Position.IsSamePosition(stored.Tokens.at(match.myId).Position));
}

// The local client's socket drops while the master client writes the silent seats' moves: the
// listener resumes from the last version it had, so every placement is presented once, in order.
TEST(MatchSceneOnline, ADroppedSocketResumesWithNoMoveLostOrShownTwice) {
    OnlineSceneMatch match([](const auto& start) { return start.FindJackPlayerId(); });
    auto& client = match.Open(false);
    std::vector<int> placed;
    auto counted = client.ViewModel().MatchForProgressMidday.AsObservable().Subscribe(
        [&](const MatchSceneTesting::MatchEntity& m) {
            placed.push_back(
                static_cast<int>(MatchSceneTesting::MatchEntity(m).FindHistory(m.Day).Tokens.size()));
        });
    ASSERT_NO_FATAL_FAILURE(DisconnectEveryoneElse(match));
    ASSERT_TRUE(match.RunUntil([&] { return match.At(Phase::Midday, 1) && match.MyMoveAllowed(); }, 120.0))
        << match.Describe();
    const auto mine = match.TapTileAndConfirm(client.ViewModel().FindMovableTiles());
    ASSERT_TRUE(match.AfterMyPlacement(mine, [&] { return match.Latest().TurnPlayerId != match.myId; }));

    auto& listener = match.Me().Client()->Listener();
    listener.Interrupt();
    // The seats' moves go out over requests while the socket is down.
    match.Run(4.0);
    ASSERT_TRUE(match.Pump([&] { return listener.State() == Platform::Backend::ListenerState::Open; }))
        << "the listener reconnected";
    ASSERT_TRUE(match.RunUntil([&] { return match.At(Phase::Night, 1); }, 120.0)) << match.Describe();
    counted.Dispose();
    EXPECT_EQ(placed, (std::vector<int>{1, 2, 3})) << "each placement presented once, in order";
    const auto stored = match.players.ReadMatch(match.Me(), match.matchId);
    EXPECT_EQ(MatchSceneTesting::MatchEntity(match.Latest()).FindHistory(1).Tokens.size(),
              MatchSceneTesting::MatchEntity(stored).FindHistory(1).Tokens.size());
}

// A client restarted during the final vote: before its vote it gets the vote screen, its timer
// and one vote; after its vote it waits for the result with the waiting cut-in and cannot vote
// again.
TEST(MatchSceneOnline, ReEnteringTheFinalVoteOffersTheVoteOnlyUntilItIsCast) {
    OnlineSceneMatch match([](const auto& start) { return start.FindJackPlayerId(); });
    match.Open(false, true);
    ASSERT_NO_FATAL_FAILURE(DisconnectEveryoneElse(match));
    ASSERT_TRUE(match.RunUntil([&] { return match.At(Phase::FinalVote); }, 600.0)) << match.Describe();

    MatchInProgressManager::Instance().Clear();
    auto* again = &match.Open(true);
    EXPECT_TRUE(MatchInProgressManager::Instance().GetMatchInProgress().has_value());
    ASSERT_TRUE(match.RunUntil([&] { return match.Controller().PlayerTimer() != nullptr; }, 20.0))
        << "the vote screen with its timer: " << match.Describe();
    const auto accused = match.Others().front();
    ASSERT_TRUE(match.RunUntil(
        [&] { return match.Controller().View().VoteViewOf(accused)->IsInteractable(); }, 10.0));
    again->Tap(again->VotePoint(accused));
    ASSERT_TRUE(match.Pump([&] { return match.Latest().IsFinishedFinalVote(match.myId); }));

    again = &match.Open(true);
    match.Run(MatchController::ReturnDelaySeconds + 6.0);
    EXPECT_EQ(match.Controller().View().CutIn().MainText().PlainText(),
              Scripts::Match::UI::Style::Term("Whitmoor/MatchPhaseCutInWaitingFinalVotes"))
        << "the vote is in: waiting for the result";
    EXPECT_EQ(match.Controller().PlayerTimer(), nullptr) << "no turn timer for a vote already cast";
    for (const auto& id : match.Others()) {
        EXPECT_FALSE(match.Controller().View().VoteViewOf(id)->IsInteractable()) << id;
    }
    std::size_t marks = 0;
    for (const auto& [id, vote] : match.Controller().View().VoteViews()) {
        marks += vote->VoterCount();
    }
    EXPECT_EQ(marks, match.Latest().ProvisionalVotes.size()) << "the provisional votes are marked again";
    again->Shot("online-final-vote-re-entered-after-voting");

    GameTestServer::Get().Tick();
    ASSERT_TRUE(match.Pump([&] { return match.At(Phase::Result); })) << "the backend's result came";
    ASSERT_TRUE(match.RunUntil([&] { return !again->results.empty(); }, 60.0)) << match.Describe();
    EXPECT_EQ(again->results.front().MatchEntity.FinalVotes.at(match.myId).VotedId, accused);
    EXPECT_FALSE(MatchInProgressManager::Instance().GetMatchInProgress().has_value())
        << "the re-entered match's marker is cleared at its end";
}

// The master client's AI has chosen a silent Jack's crime and waits out its night pause; Jack's own
// client comes back and commits first. The master client's late crime finds another record and is
// dropped: no second crime, no error, the match goes on.
TEST(MatchSceneOnline, AnAIMoveOvertakenByTheSeatItselfIsDropped) {
    OnlineSceneMatch match(LowestSeatedDetective);
    match.Open(false, true);
    const auto jack = match.start.FindJackPlayerId();
    ASSERT_NO_FATAL_FAILURE(DisconnectEveryoneElse(match));
    ASSERT_TRUE(match.RunUntil(
        [&] {
            const auto& behaved = match.Controller().BehavedAIs();
            const auto night = behaved.find("day1Night");
            return night != behaved.end() && Has(night->second, jack);
        },
        200.0))
        << match.Describe();
    // Jack's client is back and commits before the master client's pause is over.
    match.PlaySeat(jack, [](MatchSceneTesting::MatchEntity& m) {
        const auto tiles = m.FindCrimableTiles();
        m.CommitCrime(tiles.empty() ? std::nullopt : std::optional(tiles.front()), tiles.empty());
    });
    ASSERT_TRUE(match.Pump([&] { return match.At(Phase::Midday, 2); }));
    const auto crime = MatchSceneTesting::MatchEntity(match.Latest()).FindHistory(1);
    match.Run(10.0);
    EXPECT_FALSE(match.Controller().IsDisposed()) << match.Describe();
    EXPECT_FALSE(Scripts::Common::UI::PopUpCanvas::Instance()->IsShown());
    const auto stored = match.players.ReadMatch(match.Me(), match.matchId);
    EXPECT_EQ(stored.Day, 2);
    EXPECT_EQ(MatchSceneTesting::MatchEntity(stored).FindHistory(1).CrimeTile.has_value(),
              crime.CrimeTile.has_value())
        << "the night's crime is Jack's own";
}

// Frames that take no time on the scene's clock until the condition holds, so that replies from
// the server (which arrive on other threads) reach the scene; false after ten real seconds.
bool PumpUntil(MatchSceneTesting::MatchSceneClient& client, const std::function<bool()>& done) {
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

    MatchSceneTesting::MatchSceneClient client({}, false, myId);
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
    // The server may answer within the tap's own frame: what must hold is that it shows only once stored.
    EXPECT_TRUE(!balloon->IsActiveSelf() || stored() == 1u) << "the own stamp waits for the server";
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

// The server goes away mid-match: the scene's heartbeats go unanswered until its own connection
// counts as lost, and it leaves through the error pop-up to the title; no hang, no crash. Stops
// the program's server, so it stays the last test here.
TEST(MatchSceneOnline, ZServerThatStopsEndsTheMatchThroughTheConnectionErrorPopUp) {
    OnlineSceneMatch match([](const auto& start) { return start.FindJackPlayerId(); });
    auto& client = match.Open(false);
    ASSERT_NO_FATAL_FAILURE(DisconnectEveryoneElse(match));
    ASSERT_TRUE(
        match.RunUntil([&] { return match.At(Phase::Midday, 1) && match.Controller().CanAIAct(); }, 60.0))
        << match.Describe();

    GameTestServer::Get().StopServing();
    auto* popUp = Scripts::Common::UI::PopUpCanvas::Instance();
    ASSERT_TRUE(match.RunUntil([&] { return popUp->IsShown(); }, 40.0)) << match.Describe();
    EXPECT_TRUE(match.Controller().IsDisposed());
    client.Run(0.5);
    client.Tap(popUp->RightButton().WorldCenter());
    client.Run(0.5);
    EXPECT_EQ(client.App().Scenes().Current()->Name(), MatchController::TitleSceneName);
    client.Run(10.0);
}

}  // namespace
}  // namespace Whitmoor::Tests
