/*
 * Plays the whole tutorial against a real MatchViewModel and checks what it publishes in each
 * step. Act does what a step asks, either by publishing a start message for the AI players or by
 * calling the view-model as the player would. Log has subscribed to the view-model's streams and
 * the end messages, and collects them in names and endReports for the test to compare. Time comes
 * from a manual clock, so the AI players' turns run inside AdvanceBy without real waiting. The
 * steps share one match, so they must be played in order, with a board registered before the first
 * step that picks a tile.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Rx/MainThreadScheduler.h"
#include "Platform/Rx/ManualClock.h"
#include "Platform/Rx/MessageBroker.h"
#include "Scripts/Common/WhitmoorException.h"
#include "Scripts/Match/MatchViewModel.h"
#include "Scripts/Match/Tutorial/Messages/TutorialEndAIMoveMessage.h"
#include "Scripts/Match/Tutorial/Messages/TutorialEndAIProvisionalVoteMessage.h"
#include "Scripts/Match/Tutorial/Messages/TutorialStartAIMoveMessage.h"
#include "Scripts/Match/Tutorial/Messages/TutorialStartAIProvisionalVoteMessage.h"
#include "Scripts/Match/Tutorial/TutorialScenarioManager.h"
#include "Tests/Scripts/Match/Tutorial/TutorialScript.h"

namespace Whitmoor::Tests {
namespace {

using Platform::Rx::MainThreadScheduler;
using Platform::Rx::ManualClock;
using Platform::Rx::MessageBroker;
using Scripts::Match::MatchViewModel;
using Scripts::Match::MatchViewModelSettings;
using Scripts::Match::Entities::MatchEntity;
using Scripts::Title::Common::Rules;
using MatchType = Scripts::Common::Constants::MatchType;
using namespace Scripts::Match::Tutorial;

// What the view-model publishes in each step when the player does what the step asks.
struct StepEvents {
    int Scenario;
    // Compared as a whole, so the order and the number of events count, and an extra event fails
    // the step.
    std::vector<std::string> Expected;
};

// Step 0: the five AI players move first and the player's token is still to come, so the day goes
// on after each of them.
const std::vector<std::string> FiveProgress(5, "ProgressMidday");
// In step 4 the player has already moved, in step 3. The fifth AI move is therefore the sixth and
// last token of the round and opens the night instead of reporting progress.
const std::vector<std::string> FourProgressThenNight{"ProgressMidday", "ProgressMidday", "ProgressMidday",
                                                     "ProgressMidday", "StartNight"};

const std::vector<StepEvents>& ExpectedEvents() {
    static const std::vector<StepEvents> steps{
        {0, FiveProgress},
        {1, {"StartNight"}},
        {2, {"StartMidday"}},
        {3, {"ProgressMidday"}},
        {4, FourProgressThenNight},
        {5, {"StartMidday"}},
        {6, FiveProgress},
        {7, {"StartNight"}},
        {8, {"StartMidday"}},
        {9, {"ProgressMidday"}},
        {10, FourProgressThenNight},
        {11, {"StartMidday"}},  // the second crime opens the provisional vote
        {12, std::vector<std::string>(5, "ProgressProvisionalVote")},
        {13, {"StartFinalVote"}},
        {14, {"Result"}},
        {15, {}},
    };
    return steps;
}

class TutorialViewModel : public ::testing::Test {
protected:
    // The scheduler is built from the clock, so the clock must stay declared before it. The
    // view-model gets pointers to the scheduler and the broker; it is a local of the test body and
    // so is gone before these members are.
    ManualClock clock;
    MainThreadScheduler scheduler{clock};
    MessageBroker broker;
    std::vector<std::string> names;
    // The step numbers from both kinds of end message. Act expects exactly one entry and then
    // empties the list for the next step.
    std::vector<int> endReports;
    std::vector<Platform::Rx::Disposable> subscriptions;

    MatchViewModelSettings Settings() {
        MatchViewModelSettings settings;
        settings.MainThread = &scheduler;
        settings.Broker = &broker;
        return settings;
    }
    // Call it before InitializeMatch, or the Initialize event goes unrecorded.
    void Log(MatchViewModel& vm) {
        const auto add = [this](Platform::Rx::Subject<MatchEntity>& stream, std::string name) {
            // The callback keeps its own copy of name, since the parameter is gone once add
            // returns.
            subscriptions.push_back(
                stream.Subscribe([this, name](const MatchEntity&) { names.push_back(name); }));
        };
        add(vm.MatchForInitialize, "Initialize");
        add(vm.MatchForStartMidday, "StartMidday");
        add(vm.MatchForProgressMidday, "ProgressMidday");
        // This stream and the two Return streams stand in no expected list. They are logged so
        // that an unexpected publish on one of them fails the step.
        add(vm.MatchForReplayBackToMiddayFromNight, "ReplayBackToMiddayFromNight");
        add(vm.MatchForStartNight, "StartNight");
        add(vm.MatchForProgressProvisionalVote, "ProgressProvisionalVote");
        add(vm.ReturnMatchForProgressProvisionalVote, "ReturnProgressProvisionalVote");
        add(vm.MatchForStartFinalVote, "StartFinalVote");
        add(vm.ReturnMatchForFinalVote, "ReturnFinalVote");
        add(vm.MatchForResult, "Result");
        subscriptions.push_back(broker.Receive<TutorialEndAIMoveMessage>().Subscribe(
            [this](const TutorialEndAIMoveMessage& m) { endReports.push_back(m.Scenario); }));
        subscriptions.push_back(broker.Receive<TutorialEndAIProvisionalVoteMessage>().Subscribe(
            [this](const TutorialEndAIProvisionalVoteMessage& m) { endReports.push_back(m.Scenario); }));
    }
    // Ends the subscriptions while names and endReports, which the callbacks write to, still
    // exist.
    void TearDown() override {
        for (auto& s : subscriptions) {
            s.Dispose();
        }
    }

    // Does what the step asks, the way the match controller and the tutorial screen would.
    void Act(MatchViewModel& vm, int scenario) {
        // Only the flags are used here. They pick the branch, and step 15, which matches none of
        // them, leaves the match as it is.
        const auto entity = TutorialScenarioManager::MakeScenarioEntity(scenario);
        if (entity.NeedAIMove || entity.NeedAIProvisionalVotes) {
            if (entity.NeedAIMove) {
                broker.Publish(TutorialStartAIMoveMessage{scenario});
            } else {
                broker.Publish(TutorialStartAIProvisionalVoteMessage{scenario});
            }
            // Lets all five AI players act within this one call, so their events are already in
            // names when Act returns.
            scheduler.AdvanceBy(TutorialMatchModelTicks);
            // A failed ASSERT leaves only Act, not the calling test, which goes on to compare the
            // step's events.
            ASSERT_EQ(endReports, std::vector<int>{scenario}) << "the model reports the end at 12 s";
            endReports.clear();
            return;
        }
        if (const auto wanted = TutorialScript::HighlightedTiles().find(scenario);
            wanted != TutorialScript::HighlightedTiles().end()) {
            int choosable = 0;
            for (const auto& tile : vm.GetLatestMatch().Tiles) {
                // A tile is open only when the rules of the match and the tutorial's script both
                // allow it. By the rules alone several tiles may be free.
                if (vm.CanChoseTile(tile) && TutorialScenarioManager::CanChooseTile(scenario, tile)) {
                    ++choosable;
                    EXPECT_EQ(tile.Position, wanted->second);
                }
            }
            ASSERT_EQ(choosable, 1) << "exactly the highlighted tile is open to the player";
            const auto tile = *TutorialScript::TileAt(vm.GetLatestMatch(), wanted->second);
            // The same table covers both kinds of pick: in step 1 it is day and the player places
            // a token, in step 2 it is night and the player commits a crime.
            if (vm.GetCurrentPhase() == MatchViewModel::MatchPhase::Midday) {
                vm.UpdateToken(tile.Position);
            } else {
                vm.CommitCrime(tile, false);
            }
            return;
        }
        if (entity.SkipButtonInteractable) {
            ASSERT_TRUE(vm.CanSkipCrime());
            // Step 5: no tile and no force, so the player passes up the crime by choice. Step 8
            // below passes true because no tile is left for a crime.
            vm.CommitCrime(std::nullopt, false);
        } else if (entity.NeedForceSkipCrime) {
            ASSERT_TRUE(vm.FindCrimableTiles().empty()) << "the night the crime is forced to be skipped";
            vm.CommitCrime(std::nullopt, true);
        } else if (entity.NeedProvisionalVote) {
            ASSERT_TRUE(vm.IsMyTurn());
            // The five AI votes of step 12 have brought the turn to the player. This sixth vote
            // completes the round and starts the final vote.
            vm.UpdateProvisionalVote(TutorialScript::AI(1));
        } else if (scenario == TutorialScenarioManager::FinalVoteScenario) {
            // Deliberately not the player who ends up accused, so the result shows that the
            // scripted AI votes decide.
            vm.UpdateFinalVote(vm.GetMyId(), TutorialScript::AI(4));
        }
    }

    // Clock time given to the AI players in one step, in seconds. The end report must have arrived
    // by then.
    static constexpr double TutorialMatchModelTicks = 12.0;
};

TEST_F(TutorialViewModel, UsesTheTutorialSeatAndHasNoAI) {
    // The id passed in is "signed-in-player", yet the tutorial seats the player as "Tutorial", the
    // id that the scripted votes use.
    MatchViewModel vm(MatchType::Tutorial, 6, "", "signed-in-player", "Me", "", Rules::MapType::Map6A,
                      Settings());
    EXPECT_EQ(vm.GetMyId(), "Tutorial");
    EXPECT_THROW(vm.GetAI(), Scripts::Common::WhitmoorException);
}

TEST_F(TutorialViewModel, PlaysEveryStepThroughToTheResult) {
    MatchViewModel vm(MatchType::Tutorial, 6, "", "signed-in-player", "Me", "", Rules::MapType::Map6A,
                      Settings());
    Log(vm);
    vm.InitializeMatch();
    ASSERT_EQ(names, std::vector<std::string>{"Initialize"});
    // Needs the tiles of the initialised match, so it comes after InitializeMatch. It must stay
    // alive through the loop, because without a board CanChooseTile refuses every tile.
    TutorialScript::RegisteredBoard board(vm.GetLatestMatch());

    for (const auto& step : ExpectedEvents()) {
        names.clear();
        Act(vm, step.Scenario);
        // Stops at the first mismatch, since later steps would only play on from a wrong record.
        ASSERT_EQ(names, step.Expected) << "events of step " << step.Scenario;
    }
    const auto& result = vm.GetLatestMatch();
    EXPECT_EQ(result.Phase, "Result");
    // In the scripted final votes four AI players name AI player 1 and one names the player. With
    // the player's vote for AI player 4 that makes 4 to 1 to 1.
    EXPECT_EQ(result.MostVotedPlayer->PlayerId, TutorialScript::AI(1));
    EXPECT_EQ(result.FinalVotes.at("Tutorial").VotedId, TutorialScript::AI(4));
    EXPECT_TRUE(vm.FindMyPlayer().ResultDetail->IsWin);
    EXPECT_EQ(scheduler.PendingCount(), 0u) << "no loop left running";
}

}  // namespace
}  // namespace Whitmoor::Tests
