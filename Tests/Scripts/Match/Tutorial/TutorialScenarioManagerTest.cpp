/*
 * Checks the tutorial's script tables against expectations written out by hand, here and in
 * TutorialScript.h. Some tests build a step with MakeScenarioEntity and compare its messages and
 * flags, others compare the AI players' positions and votes, and the last ones ask which tile a
 * step lets the player pick. The manager is used through static calls, so the registered text
 * lookup and the registered board outlive the call that set them. Each test that registers one
 * therefore takes it back: the lookup by setting null, the board through RegisteredBoard's
 * destructor.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Platform/Localization/TermTable.h"
#include "Scripts/Common/WhitmoorException.h"
#include "Scripts/Match/Tutorial/TutorialScenarioManager.h"
#include "Tests/Scripts/Match/Tutorial/TutorialScript.h"

namespace Whitmoor::Tests {
namespace {

using Scripts::Match::Entities::PositionEntity;
using Scripts::Match::Entities::TileEntity;
using Scripts::Match::Tutorial::MessagePositionType;
using Scripts::Match::Tutorial::TutorialScenarioManager;
using P = MessagePositionType;

// One row of the expected step table. The rows are filled by position, and six bools in a row
// convert silently, so a reordered or inserted field would shift the meaning of every row below
// without a compile error.
struct StepCase {
    int Scenario;
    std::vector<MessagePositionType> Positions;
    bool NeedUserInteraction;
    bool NeedAIMove;
    bool SkipButton;
    bool ForceSkipCrime;
    bool AIProvisionalVotes;
    bool ProvisionalVote;
};

// Becomes the suffix of the generated test's name, such as Step5 for scenario 5. gtest requires
// these suffixes to be unique, so two rows must not share a scenario number.
std::string Name(const StepCase& c) {
    return "Step" + std::to_string(c.Scenario);
}

class ScenarioTable : public ::testing::TestWithParam<StepCase> {};

TEST_P(ScenarioTable, BuildsTheStepFromTheTables) {
    const auto& c = GetParam();
    // The lookup puts a prefix before the key, so a message that skipped the lookup would show up
    // as a bare key.
    const auto entity = TutorialScenarioManager::MakeScenarioEntity(
        c.Scenario, [](const std::string& key) { return "text of " + key; });
    EXPECT_EQ(entity.Scenario, c.Scenario);
    EXPECT_EQ(entity.CurrentStep, 0);
    // Has to be an ASSERT, because the loop below indexes Messages by the expected count.
    ASSERT_EQ(entity.Messages.size(), c.Positions.size()) << "number of messages";
    for (std::size_t i = 0; i < c.Positions.size(); ++i) {
        EXPECT_EQ(entity.Messages[i].PositionType, c.Positions[i]) << "position of message " << i;
        // For step 2 and its second message this is "text of Whitmoor/TutorialMessage2-1": both
        // the step and the message index count from 0.
        EXPECT_EQ(entity.Messages[i].Message,
                  "text of Whitmoor/TutorialMessage" + std::to_string(c.Scenario) + "-" + std::to_string(i))
            << "message " << i << " is looked up by its step and index";
    }
    EXPECT_EQ(entity.NeedUserInteraction, c.NeedUserInteraction);
    EXPECT_EQ(entity.NeedAIMove, c.NeedAIMove);
    EXPECT_EQ(entity.SkipButtonInteractable, c.SkipButton);
    EXPECT_EQ(TutorialScenarioManager::IsInteractableSkipButton(c.Scenario), c.SkipButton);
    EXPECT_EQ(entity.NeedForceSkipCrime, c.ForceSkipCrime);
    EXPECT_EQ(entity.NeedAIProvisionalVotes, c.AIProvisionalVotes);
    EXPECT_EQ(entity.NeedProvisionalVote, c.ProvisionalVote);
    // This holds for step 14 too, where the player casts the final vote. The view-model test
    // recognises that step by FinalVoteScenario instead of by a flag.
    EXPECT_FALSE(entity.NeedFinalVote);

    // Walking through the messages: only the last one is the last section.
    auto walking = entity;
    // CurrentStep moves in step with i and ends one past the last message, where nothing reads it
    // any more. In step 0, with three messages, IsLastSection must be false at 0 and 1 and true at
    // 2.
    for (std::size_t i = 0; i < c.Positions.size(); ++i, ++walking.CurrentStep) {
        EXPECT_EQ(walking.GetCurrentMessageEntity().PositionType, c.Positions[i]);
        EXPECT_EQ(walking.IsLastSection(), i + 1 == c.Positions.size()) << "at message " << i;
    }
}

// After the positions the flags read: user interaction, AI move, skip button, forced skip, AI
// provisional votes, the player's provisional vote. The rows with an AI move (0, 4, 6 and 10) are
// the same steps that have a set in TutorialScript::AIPositions, so a change to one needs the
// other.
INSTANTIATE_TEST_SUITE_P(
    Steps, ScenarioTable,
    ::testing::Values(StepCase{0, {P::Middle, P::Middle, P::Middle}, false, true, false, false, false, false},
                      StepCase{1, {P::Top}, true, false, false, false, false, false},
                      StepCase{2, {P::Top, P::Top}, true, false, false, false, false, false},
                      StepCase{3, {P::Top, P::Top}, true, false, false, false, false, false},
                      StepCase{4, {P::Middle}, false, true, false, false, false, false},
                      StepCase{5, {P::Middle}, true, false, true, false, false, false},
                      StepCase{6, {P::Middle, P::Middle}, false, true, false, false, false, false},
                      StepCase{7, {P::Bottom}, true, false, false, false, false, false},
                      StepCase{8, {P::Bottom}, false, false, false, true, false, false},
                      StepCase{9, {P::Bottom}, true, false, false, false, false, false},
                      StepCase{10, {P::Middle}, false, true, false, false, false, false},
                      StepCase{11, {P::Bottom}, true, false, false, false, false, false},
                      StepCase{12, {P::Middle, P::Middle}, false, false, false, false, true, false},
                      StepCase{13, {P::Bottom}, true, false, false, false, false, true},
                      StepCase{14, {P::Bottom}, true, false, false, false, false, false},
                      StepCase{15, {P::Middle}, false, false, false, false, false, false}),
    [](const auto& info) { return Name(info.param); });

// Reads the real terms file from the source tree, so a message added to the script without its
// text fails here.
TEST(TutorialScenarioManager, EveryMessageTermIsInThePackagedTable) {
    const auto table = Platform::Localization::TermTable::Load(std::string(WHITMOOR_SOURCE_DIR) +
                                                               "/Assets/Localization/terms.json");
    int terms = 0;
    for (int s = 0; s < TutorialScenarioManager::NumScenarios; ++s) {
        const auto entity = TutorialScenarioManager::MakeScenarioEntity(s, nullptr);
        for (const auto& message : entity.Messages) {
            // Without a lookup the text is the key itself.
            EXPECT_TRUE(table.HasTerm(message.Message)) << message.Message << " is missing from terms.json";
            ++terms;
        }
    }
    // The sum of the messages in the step table above: three in step 0, two each in steps 2, 3, 6
    // and 12, and one in each of the other eleven, so 3 + 8 + 11. It also keeps the test from
    // passing when the loops find nothing.
    EXPECT_EQ(terms, 22);
}

TEST(TutorialScenarioManager, TheRegisteredLookupIsUsedAndStepsOutsideTheScriptFail) {
    TutorialScenarioManager::SetLocalize([](const std::string&) { return std::string("localised"); });
    EXPECT_EQ(TutorialScenarioManager::MakeScenarioEntity(4).Messages.at(0).Message, "localised");
    // Taking the lookup back matters beyond the next check: tests that run later in this process
    // would otherwise read "localised" for every message.
    TutorialScenarioManager::SetLocalize(nullptr);
    EXPECT_EQ(TutorialScenarioManager::MakeScenarioEntity(4).Messages.at(0).Message,
              "Whitmoor/TutorialMessage4-0");
    // The steps run from 0 to 15, so -1 and 16 are the nearest numbers outside on either side.
    EXPECT_THROW(TutorialScenarioManager::MakeScenarioEntity(-1), std::out_of_range);
    EXPECT_THROW(TutorialScenarioManager::MakeScenarioEntity(16), std::out_of_range);
}

TEST(TutorialScenarioManager, AIPositionsAndVotesFollowTheScript) {
    for (const auto& [set, positions] : TutorialScript::AIPositions()) {
        const auto& scripted = TutorialScenarioManager::GetAiPositions(set);
        // With exactly five entries and all five AI names found below, there is no room for an
        // extra or misspelt player.
        ASSERT_EQ(scripted.size(), 5u) << "set " << set;
        for (int n = 1; n <= 5; ++n) {
            // Players count from 1 and the expected list from 0: in set 4, AI player 2 is compared
            // with index 1, which is {1, 1}.
            EXPECT_EQ(scripted.at(TutorialScript::AI(n)), positions.at(static_cast<std::size_t>(n - 1)))
                << "set " << set << ", AI player " << n;
        }
    }
    for (const auto& [set, votes] : TutorialScript::AIVotes()) {
        const auto& scripted = TutorialScenarioManager::GetAiVotes(set);
        ASSERT_EQ(scripted.size(), 5u) << "set " << set;
        for (int n = 1; n <= 5; ++n) {
            EXPECT_EQ(scripted.at(TutorialScript::AI(n)), votes.at(static_cast<std::size_t>(n - 1)))
                << "set " << set << ", AI player " << n;
        }
    }
}

TEST(TutorialScenarioManager, AStepWithoutScriptedAIActionsFailsAndSaysSo) {
    // Step 1 is the player's own move, step 12 has AI votes but no AI positions, and 16 lies past
    // the end.
    for (int scenario : {1, 12, 16}) {
        ::testing::internal::CaptureStdout();
        EXPECT_THROW(TutorialScenarioManager::GetAiPositions(scenario), Scripts::Common::WhitmoorException);
        // GetCapturedStdout also ends the capture. It must run in each round, since gtest allows
        // only one stdout capture at a time.
        EXPECT_NE(::testing::internal::GetCapturedStdout().find(std::to_string(scenario)), std::string::npos)
            << "the error names the step on stdout";
    }
    // The reverse of the cases above: step 0 has AI positions but no votes, and in step 13 it is
    // the player who votes.
    for (int scenario : {0, 13}) {
        ::testing::internal::CaptureStdout();
        EXPECT_THROW(TutorialScenarioManager::GetAiVotes(scenario), Scripts::Common::WhitmoorException);
        EXPECT_FALSE(::testing::internal::GetCapturedStdout().empty());
    }
}

TEST(TutorialScenarioManager, TheHighlightedTilesAreTheScriptedOnesOfTheRegisteredBoard) {
    const auto start = TutorialScript::Start();
    {
        // Registers the board for this inner scope only; the checks after the scope rely on the
        // destructor having cleared it.
        TutorialScript::RegisteredBoard board(start);
        EXPECT_EQ(TutorialScenarioManager::SkipButton(), &board.Skip);
        // One view per player in the record: the tutorial player and five AI players.
        EXPECT_EQ(TutorialScenarioManager::GetVoteViews().size(), 6u);
        for (int s = 0; s < TutorialScenarioManager::NumScenarios; ++s) {
            const auto expected = TutorialScript::HighlightedTiles().find(s);
            const bool highlights = expected != TutorialScript::HighlightedTiles().end();
            ASSERT_EQ(TutorialScenarioManager::HasHighlightingTile(s), highlights) << "step " << s;
            if (highlights) {
                const auto* tile = TutorialScenarioManager::GetTileObject(s);
                ASSERT_NE(tile, nullptr);
                EXPECT_EQ(tile->GetTileEntity().Position, expected->second) << "step " << s;
            } else {
                EXPECT_EQ(TutorialScenarioManager::GetTileObject(s), nullptr) << "step " << s;
            }
        }
    }
    // Step 1 had its tile inside the scope, so false here can only come from the clearing.
    EXPECT_FALSE(TutorialScenarioManager::HasHighlightingTile(1)) << "cleared with the scene";
    EXPECT_EQ(TutorialScenarioManager::SkipButton(), nullptr);

    // A board of one tile cannot hold the six different tiles that steps 1, 2, 3, 7, 9 and 11
    // highlight, so registering it has to throw.
    std::vector<TutorialScript::FakeTile> tooFew{TutorialScript::FakeTile(start.Tiles[0])};
    EXPECT_THROW(TutorialScenarioManager::SetTutorialObjectsAndUIParts({&tooFew[0]}, nullptr, {}),
                 std::out_of_range);
}

// One question to CanChooseTile. Registered says whether a board is set up before asking, and Name
// becomes the test's suffix, so it must be unique and free of spaces.
struct ChooseCase {
    const char* Name;
    int Scenario;
    PositionEntity Tile;
    bool Registered;
    bool Expected;
};

class CanChooseTile : public ::testing::TestWithParam<ChooseCase> {};

TEST_P(CanChooseTile, OnlyTheHighlightedTileOfTheStep) {
    const auto& c = GetParam();
    const auto start = TutorialScript::Start();
    // RegisteredBoard can be neither copied nor moved, so emplace builds it in place when the case
    // wants one. It then lives to the end of the test and clears the manager afterwards.
    std::optional<TutorialScript::RegisteredBoard> board;
    if (c.Registered) {
        board.emplace(start);
    }
    EXPECT_EQ(TutorialScenarioManager::CanChooseTile(c.Scenario, TileEntity{c.Tile, false}), c.Expected);
}

// The refused tiles are mostly right answers to other steps: {3, 1} belongs to step 2 and {2, 1}
// to step 9, while step 4 is offered step 1's {2, 0}. That shows the answer depends on the step
// and not just on the tile. The last case repeats the first without a board and must turn false.
INSTANTIATE_TEST_SUITE_P(Cases, CanChooseTile,
                         ::testing::Values(ChooseCase{"Step1Highlighted", 1, {2, 0}, true, true},
                                           ChooseCase{"Step1OtherFreeTile", 1, {2, 1}, true, false},
                                           ChooseCase{"Step1NextStepsTile", 1, {3, 1}, true, false},
                                           ChooseCase{"Step11Highlighted", 11, {2, 2}, true, true},
                                           ChooseCase{"Step4HasNoTile", 4, {2, 0}, true, false},
                                           ChooseCase{"Step5SkipStep", 5, {3, 1}, true, false},
                                           ChooseCase{"Step1BeforeRegistration", 1, {2, 0}, false, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace Whitmoor::Tests
