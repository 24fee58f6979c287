/*
 * Drives the tutorial match model without real waiting and checks the records it delivers and the
 * end reports it publishes. Start messages go in over the test's own broker, the scheduler moves
 * the manual clock, and the fixture's handlers note each result with its clock time. A test builds
 * its model first, then listens, then publishes or votes, because the expected counts include the
 * record that arrives on subscribing. Expected moves and votes come from the tutorial script, so
 * the model is compared with the script rather than with copied values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Rx/MainThreadScheduler.h"
#include "Platform/Rx/ManualClock.h"
#include "Platform/Rx/MessageBroker.h"
#include "Scripts/Match/Models/TutorialMatchModel.h"
#include "Scripts/Match/Tutorial/Messages/TutorialEndAIMoveMessage.h"
#include "Scripts/Match/Tutorial/Messages/TutorialEndAIProvisionalVoteMessage.h"
#include "Scripts/Match/Tutorial/Messages/TutorialStartAIMoveMessage.h"
#include "Scripts/Match/Tutorial/Messages/TutorialStartAIProvisionalVoteMessage.h"
#include "Tests/Scripts/Match/Tutorial/TutorialScript.h"

namespace Whitmoor::Tests {
namespace {

using Platform::Rx::MainThreadScheduler;
using Platform::Rx::ManualClock;
using Platform::Rx::MessageBroker;
using Scripts::Match::Entities::MatchEntity;
using Scripts::Match::Models::TutorialMatchModel;
using namespace Scripts::Match::Tutorial;

// A model on a manual clock and its own bus, with everything it delivered and reported, timed.
class TutorialModelTest : public ::testing::Test {
protected:
    // Must stay declared before the scheduler, which is constructed from it; members are
    // initialised in declaration order.
    ManualClock clock;
    MainThreadScheduler scheduler{clock};
    MessageBroker broker;
    std::vector<MatchEntity> records;
    // Runs parallel to the records: one delivery appends to both, so equal indexes belong
    // together.
    std::vector<double> recordTimes;
    // Pairs of scenario and clock seconds; {0, 12} means that scenario 0 reported its end at 12 s.
    std::vector<std::pair<int, double>> moveEnds;
    std::vector<std::pair<int, double>> voteEnds;
    std::vector<Platform::Rx::Disposable> subscriptions;

    // Subscribes before the test body creates a model, so no end report can be published unheard.
    void SetUp() override {
        subscriptions.push_back(
            broker.Receive<TutorialEndAIMoveMessage>().Subscribe([this](const TutorialEndAIMoveMessage& m) {
                moveEnds.emplace_back(m.Scenario, clock.NowSeconds());
            }));
        subscriptions.push_back(broker.Receive<TutorialEndAIProvisionalVoteMessage>().Subscribe(
            [this](const TutorialEndAIProvisionalVoteMessage& m) {
                voteEnds.emplace_back(m.Scenario, clock.NowSeconds());
            }));
    }
    // The handlers capture the fixture, so they are cut off before its members go away.
    void TearDown() override {
        for (auto& s : subscriptions) {
            s.Dispose();
        }
    }
    // The current record is delivered during the subscription itself, which is why tests may read
    // the first record straight after this call.
    void Listen(TutorialMatchModel& model) {
        subscriptions.push_back(model.ListenMatch("ignored").Subscribe([this](const MatchEntity& m) {
            records.push_back(m);
            recordTimes.push_back(clock.NowSeconds());
        }));
    }
};

TEST_F(TutorialModelTest, ListenGivesTheTutorialRecordAndUpdatesBecomeCurrent) {
    TutorialMatchModel model(scheduler, &broker);
    Listen(model);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Type, "Tutorial");
    EXPECT_EQ(records[0].NumPlayers, 6);
    EXPECT_EQ(records[0].TurnPlayerId, TutorialScript::AI(1));
    EXPECT_EQ(model.CurrentMatch(), records[0]);

    auto moved = records[0].Clone();
    moved.PlaceToken({2, 2});
    model.UpdateMatch(moved).Subscribe([](const MatchEntity&) {});
    ASSERT_EQ(records.size(), 2u) << "an update is delivered before the call returns";
    // Altering the caller's entity after delivery would show up in the stored record if the two
    // shared their tokens.
    moved.Tokens.begin()->second.Position = {9, 9};
    EXPECT_EQ(records[1].Tokens.at(TutorialScript::AI(1)).Position,
              (Scripts::Match::Entities::PositionEntity{2, 2}))
        << "the listener got a copy";
    EXPECT_EQ(model.CurrentMatch(), records[1]);
}

TEST_F(TutorialModelTest, AIMovesLandEveryTwoSecondsAndTheEndIsReportedAtTwelve) {
    TutorialMatchModel model(scheduler, &broker);
    Listen(model);
    broker.Publish(TutorialStartAIMoveMessage{0});
    // Stops one millisecond short of the two-second tick.
    scheduler.AdvanceBy(1.999);
    EXPECT_EQ(records.size(), 1u) << "the first move waits a whole tick";
    // Goes on to 31.999 s, far past the end at 12 s, so a surplus move or a second report would be
    // caught.
    scheduler.AdvanceBy(30.0);

    // Time 0 is the record from subscribing; the five AI moves follow at 2 to 10 s, and the tick
    // after the last one brings the report.
    EXPECT_EQ(recordTimes, (std::vector<double>{0, 2, 4, 6, 8, 10}));
    EXPECT_EQ(moveEnds, (std::vector<std::pair<int, double>>{{0, 12}})) << "one end report, at 12 s";
    EXPECT_EQ(scheduler.PendingCount(), 0u) << "the loop stopped on its own report";

    auto expected = records[0].Clone();
    TutorialScript::PlayStep(expected, 0);
    EXPECT_EQ(records.back(), expected) << "each AI player stands where the script puts it";
    EXPECT_EQ(model.CurrentMatch(), expected);
}

TEST_F(TutorialModelTest, AIProvisionalVotesFollowTheSameSchedule) {
    TutorialMatchModel model(TutorialScript::RecordAt(12), scheduler, &broker);
    Listen(model);
    ASSERT_EQ(records[0].Phase, "ProvisionalVote");
    broker.Publish(TutorialStartAIProvisionalVoteMessage{12});
    scheduler.AdvanceBy(30.0);

    EXPECT_EQ(recordTimes, (std::vector<double>{0, 2, 4, 6, 8, 10}));
    EXPECT_EQ(voteEnds, (std::vector<std::pair<int, double>>{{12, 12}}));
    EXPECT_TRUE(moveEnds.empty());
    const auto& votes = records.back().ProvisionalVotes;
    ASSERT_EQ(votes.size(), 5u);
    for (const auto& vote : votes) {
        // Turns the last digit of the voter's id into an index from zero: an id ending in 3 reads
        // entry 2. This holds only for single-digit player numbers.
        const auto n = static_cast<std::size_t>(vote.VoterId.back() - '1');
        EXPECT_EQ(vote.VotedId, TutorialScript::AIVotes().at(12).at(n)) << vote.VoterId;
    }
    EXPECT_EQ(records.back().TurnPlayerId, "Tutorial") << "the player votes last";
}

TEST_F(TutorialModelTest, DisposeStopsTheLoopTheListenerAndTheBus) {
    // Held by pointer so that disposing and destroying can be checked as separate steps within one
    // test.
    auto model = std::make_unique<TutorialMatchModel>(scheduler, &broker);
    Listen(*model);
    broker.Publish(TutorialStartAIMoveMessage{0});
    scheduler.AdvanceBy(4.0);
    // The records from 0, 2 and 4 s; the loop is therefore stopped midway, with moves still to
    // come.
    ASSERT_EQ(records.size(), 3u);
    model->Dispose();
    scheduler.AdvanceBy(30.0);
    broker.Publish(TutorialStartAIMoveMessage{4});
    scheduler.AdvanceBy(30.0);
    EXPECT_EQ(records.size(), 3u);
    EXPECT_TRUE(moveEnds.empty());
    model.reset();
    broker.Publish(TutorialStartAIMoveMessage{0});
    EXPECT_EQ(scheduler.PendingCount(), 0u) << "a destroyed model no longer listens to the bus";
}

// The parameter is the id the local player votes for.
class ScriptedFinalVote : public TutorialModelTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(ScriptedFinalVote, AIPlayer1IsMostVotedAndThePlayerWinsWhateverTheVote) {
    const auto atFinalVote = TutorialScript::RecordAt(14);
    ASSERT_EQ(atFinalVote.Phase, "FinalVote");
    TutorialMatchModel model(atFinalVote, scheduler, &broker);
    Listen(model);
    model.FinalVote(records[0], "Tutorial", GetParam());

    ASSERT_EQ(records.size(), 2u);
    const auto& result = records[1];
    EXPECT_EQ(result.Phase, "Result");
    ASSERT_NE(result.MostVotedPlayer, nullptr);
    EXPECT_EQ(result.MostVotedPlayer->PlayerId, TutorialScript::AI(1));
    ASSERT_EQ(result.FinalVotes.size(), 6u);
    EXPECT_EQ(result.FinalVotes.at("Tutorial").VotedId, GetParam());
    for (int n = 1; n <= 5; ++n) {
        // Player numbers start at 1 and the script's votes at 0, so player 5 reads entry 4.
        EXPECT_EQ(result.FinalVotes.at(TutorialScript::AI(n)).VotedId,
                  TutorialScript::AIVotes().at(14).at(static_cast<std::size_t>(n - 1)));
    }
    ASSERT_NE(result.Players.at("Tutorial").ResultDetail, nullptr);
    EXPECT_TRUE(result.Players.at("Tutorial").ResultDetail->IsWin);
    EXPECT_EQ(result.Players.at(TutorialScript::AI(1)).ResultDetail, nullptr)
        << "only the voter gets a detail";
    EXPECT_EQ(result.Winner, atFinalVote.Winner) << "the winner field is left alone";
    EXPECT_EQ(records[0].Phase, "FinalVote") << "the record passed in is not changed";
}

// Covers a vote for the player who ends up most voted and votes for two others, since the outcome
// must be the same for each.
INSTANTIATE_TEST_SUITE_P(Votes, ScriptedFinalVote,
                         ::testing::Values("AI-Player1", "AI-Player3", "AI-Player5"));

}  // namespace
}  // namespace Whitmoor::Tests
