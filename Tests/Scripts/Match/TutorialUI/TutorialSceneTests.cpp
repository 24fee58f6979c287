#include "Tests/Scripts/Match/Scene/MatchSceneTestSupport.h"
#include "Tests/Scripts/Match/UI/MatchUITestSupport.h"

#include <map>
#include <string>
#include <vector>

#include "Platform/Engine/Board/BoardView.h"
#include "Platform/Engine/Core/Rect.h"
#include "Platform/Engine/Scene/Scene.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Text.h"
#include "Platform/Localization/TermTable.h"
#include "Scripts/Match/Tutorial/Messages/TutorialEndAIMoveMessage.h"
#include "Scripts/Match/Tutorial/Messages/TutorialStartAIMoveMessage.h"
#include "Scripts/Match/Tutorial/Messages/TutorialStartScenarioMessage.h"
#include "Scripts/Match/Tutorial/TutorialScenarioManager.h"
#include "Scripts/Match/TutorialUI/TutorialController.h"
#include "Scripts/Match/TutorialUI/TutorialMessageView.h"
#include "Scripts/Match/TutorialUI/TutorialSpotlightView.h"
#include "Scripts/Match/TutorialUI/TutorialView.h"

namespace Whitmoor::Tests {
namespace {

using MatchSceneTesting::MatchSceneClient;
using Scripts::Match::Entities::MatchEntity;
using Scripts::Match::Entities::PositionEntity;
using Scripts::Match::Scene::MatchController;
using Scripts::Match::Tutorial::MessagePositionType;
using Scripts::Match::Tutorial::TutorialScenarioManager;
using Scripts::Match::TutorialUI::TutorialController;
using Scripts::Match::TutorialUI::TutorialMessageView;

bool Overlap(const Platform::Engine::Rect& a, const Platform::Engine::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

std::string AI(int n) {
    return "AI-Player" + std::to_string(n);
}

// The match scene, whose tutorial layer every match has, loaded as the tutorial or another match.
class TutorialClient : public MatchSceneClient {
public:
    void LoadTutorial() {
        Load([](MatchController& c) { c.SetTutorialData(); });
        tutorial = App().Scenes().Current()->FindAs<TutorialController>("TutorialController");
        ASSERT_NE(tutorial, nullptr) << "the match scene has the tutorial's controller";
    }

    int Scenario() const { return tutorial->Scenario() ? tutorial->Scenario()->Scenario : -1; }
    int Step() const { return tutorial->Scenario() ? tutorial->Scenario()->CurrentStep : -1; }
    TutorialMessageView& MessageView(MessagePositionType position) {
        return tutorial->View().MessageView(position);
    }
    // The message box that shows now, fully faded in, or null.
    TutorialMessageView* ShownMessage() {
        for (auto p : {MessagePositionType::Top, MessagePositionType::Middle, MessagePositionType::Bottom}) {
            auto& view = MessageView(p);
            if (view.IsActiveSelf() && view.Opacity() >= 1.0f) {
                return &view;
            }
        }
        return nullptr;
    }
    bool TapButtonUp() { return tutorial->View().TapButton().IsActiveInHierarchy(); }
    Scripts::Match::TutorialUI::TutorialSpotlightView& Spotlight() {
        return tutorial->View().SpotlightView();
    }
    bool SpotlightShown() { return Spotlight().IsActiveSelf() && Spotlight().Opacity() >= 1.0f; }

    // Fails when a tutorial box or the spotlight's bubble lies over the point the player must press.
    void ExpectUncovered(glm::vec2 point, const std::string& what) {
        for (auto p : {MessagePositionType::Top, MessagePositionType::Middle, MessagePositionType::Bottom}) {
            auto& view = MessageView(p);
            if (view.IsActiveSelf() && view.Opacity() > 0.0f) {
                EXPECT_FALSE(view.Geometry().WorldBounds().Contains(point))
                    << "a message box covers " << what;
            }
        }
        if (Spotlight().IsActiveSelf() && Spotlight().Opacity() > 0.0f) {
            EXPECT_FALSE(Spotlight().Bubble().Geometry().WorldBounds().Contains(point))
                << "the spotlight covers " << what;
        }
    }

    // Runs until the step's message `index` is up and waits for a tap; false when it did not come.
    bool WaitForTapMessage(int scenario, int index, double maxSeconds = 60.0) {
        return RunUntil(
            [&] {
                return Scenario() == scenario && Step() == index && ShownMessage() != nullptr &&
                       TapButtonUp();
            },
            maxSeconds);
    }
    // Runs until the step's last message is up and the player may act.
    bool WaitForAction(int scenario, double maxSeconds = 60.0) {
        return RunUntil(
            [&] {
                return Scenario() == scenario && ShownMessage() != nullptr && !TapButtonUp() &&
                       controller->CanPlayerAct();
            },
            maxSeconds);
    }
    // Reads for a second (taps within a second of the last are ignored), then taps the message
    // on: anywhere will do, the tap button covers the screen.
    void TapMessage() {
        Run(1.0);
        Tap({1060.0f, 560.0f});
    }

    // Taps the tile where the camera shows it, checking that the spotlight points at it first.
    void TapSpotlitTile(const PositionEntity& position, const std::string& where) {
        auto* tile = TileAt(position);
        ASSERT_NE(tile, nullptr);
        const auto point = controller->TileCanvasPoint(*tile);
        ASSERT_TRUE(point.has_value());
        ASSERT_TRUE(SpotlightShown()) << "the spotlight shows in a step that needs a tile";
        const auto tip = Spotlight().Target();
        // The tile's top point leans with the perspective, so the tip is not straight above the centre.
        EXPECT_NEAR(tip.x, point->x, 100.0f) << "the spotlight stands over the tile to pick";
        // Above the tile, or below it pointing up where the canvas leaves no room above.
        const float gap = Spotlight().IsFlipped() ? point->y - tip.y : tip.y - point->y;
        EXPECT_GT(gap, 0.0f) << "the spotlight's tip is on the wrong side of the tile";
        EXPECT_LT(gap, 200.0f) << "the spotlight's tip is far from the tile";
        EXPECT_TRUE(tile->IsHighlighting()) << "the tile to pick is highlighted";
        ExpectUncovered(*point, where + ": the tile to pick");
        // The night's skip button shows in the crime steps, though unusable: no box runs over it.
        if (auto& skip = controller->View().SkipButton(); skip.IsActiveInHierarchy()) {
            const auto bounds = skip.Geometry().WorldBounds();
            for (auto p :
                 {MessagePositionType::Top, MessagePositionType::Middle, MessagePositionType::Bottom}) {
                if (MessageView(p).IsActiveSelf()) {
                    EXPECT_FALSE(Overlap(MessageView(p).Geometry().WorldBounds(), bounds))
                        << where << ": a message box runs over the skip button";
                }
            }
        }
        ASSERT_TRUE(TapTile(tile->GetTileEntity())) << "the spotlit tile opens the pop-up";
        // Then the spotlight stands beside the pop-up, pointing at its button, and hides none of it.
        Run(0.5);
        const auto confirm = ConfirmPoint();
        ExpectUncovered(confirm, where + ": the confirm button");
        const auto popUp = controller->View().Confirm().PopUp().Geometry().WorldBounds();
        EXPECT_FALSE(Overlap(Spotlight().Bubble().Geometry().WorldBounds(), popUp))
            << where << ": the spotlight lies over the pop-up";
        EXPECT_NEAR(Spotlight().Target().y, confirm.y, 20.0f)
            << where << ": the spotlight points beside the button";
        Shot("tutorial-" + where + "-confirm");
        Tap(confirm);
    }

    // Runs until the record changes; false when it did not.
    bool RecordChanges(const MatchEntity& before, double maxSeconds) {
        return RunUntil([&] { return !(Latest() == before); }, maxSeconds);
    }

    TutorialController* tutorial = nullptr;
};

bool SameRecord(const MatchEntity& a, const MatchEntity& b) {
    return a == b;
}

void ExpectNothingHappens(TutorialClient& client, const std::string& what) {
    const auto before = client.Latest();
    const int scenario = client.Scenario();
    client.Run(1.5);
    EXPECT_TRUE(SameRecord(client.Latest(), before)) << what << " changed the record";
    EXPECT_EQ(client.Scenario(), scenario) << what << " moved the tutorial on";
    EXPECT_FALSE(client.controller->View().Confirm().IsShowing()) << what << " opened the pop-up";
}

std::string English(const std::string& key) {
    return Platform::Localization::TermTable::Instance().Find(key, "English").value_or(key);
}

// The tutorial from its first message to the result, pressing only where the spotlight points
// (the tap button for a message, the spotlit tile, skip and vote button), with a forbidden press
// in a few steps that must change nothing and cost nothing.
TEST(TutorialScene, PlayedFromStepZeroToTheResultWherePointed) {
    Scripts::Match::UI::Testing::LanguageScope english("English");
    TutorialClient client;
    client.LoadTutorial();
    ASSERT_FALSE(HasFatalFailure());
    auto* controller = client.controller;
    EXPECT_FALSE(client.tutorial->View().IsActiveSelf()) << "hidden until the match says it is the tutorial";

    // Step -> the tile to pick there (by day a token move, by night a crime).
    const std::map<int, PositionEntity> tiles{{1, {2, 0}}, {2, {3, 1}}, {3, {4, 1}},
                                              {7, {2, 3}}, {9, {2, 1}}, {11, {2, 2}}};
    for (int s = 0; s <= TutorialScenarioManager::LastScenario; ++s) {
        const auto entity = TutorialScenarioManager::MakeScenarioEntity(s, nullptr);
        for (int i = 0; i < static_cast<int>(entity.Messages.size()); ++i) {
            const auto where = "step " + std::to_string(s) + " message " + std::to_string(i);
            const bool acts = i + 1 == static_cast<int>(entity.Messages.size()) && entity.NeedUserInteraction;
            if (!acts) {
                ASSERT_TRUE(client.WaitForTapMessage(s, i)) << where << " never waited for a tap";
            } else {
                ASSERT_TRUE(client.WaitForAction(s)) << where << ": the player never got to act";
            }
            auto* shown = client.ShownMessage();
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown, &client.MessageView(entity.Messages[static_cast<std::size_t>(i)].PositionType))
                << where << " is in the wrong box";
            EXPECT_EQ(shown->MessageText().GetText(), English(TutorialScenarioManager::MessageTerm(s, i)))
                << where;
            EXPECT_EQ(shown->TapText().IsActiveSelf(), !acts)
                << where << ": the tap hint shows only when a tap moves on";
            if (!acts) {
                if (s == 0 && i == 0) {
                    client.Shot("tutorial-message-middle");
                }
                if (s == 4) {
                    // It asks the player to watch the board: the crime scene of the first night shows.
                    auto* scene = client.TileAt(PositionEntity{3, 1});
                    ASSERT_NE(scene, nullptr);
                    const auto point = controller->TileCanvasPoint(*scene);
                    ASSERT_TRUE(point.has_value());
                    client.ExpectUncovered(*point, "the first night's crime scene");
                    client.Shot("tutorial-message-watch-the-board");
                }
                if (s == TutorialScenarioManager::LastScenario) {
                    client.Shot("tutorial-message-over-the-result");
                }
                client.TapMessage();
                if (s == 12 && i == 1) {
                    // The AI players' votes make the vote buttons usable for the player's turn
                    // before step 13 has said whom to vote for: a press then casts nothing.
                    const bool early = client.RunUntil(
                        [&] {
                            return controller->CanPlayerAct() && client.Latest().ProvisionalVotes.size() == 5;
                        },
                        20.0);
                    ASSERT_TRUE(early) << "the AI players' votes never reached the player's turn";
                    client.Tap(client.VotePoint(AI(2)));
                    client.Run(0.5);
                    EXPECT_EQ(client.Latest().ProvisionalVotes.size(), 5u)
                        << "a vote was cast before the vote step";
                }
                continue;
            }

            if (const auto tile = tiles.find(s); tile != tiles.end()) {
                if (s == 1) {
                    client.Shot("tutorial-message-top-spotlight-tile");
                    // Another free tile: no pop-up, and the spotlit one still works.
                    for (const auto& other : controller->ViewModel()->FindMovableTiles()) {
                        if (!other.Position.IsSamePosition(tile->second)) {
                            EXPECT_FALSE(client.TapTile(other))
                                << "a tile the step does not name opened the pop-up";
                            break;
                        }
                    }
                    ExpectNothingHappens(client, "a tap on another tile");
                }
                if (s == 2) {
                    // The skip button shows at night but is not this step's.
                    client.Tap(controller->View().SkipButton().WorldCenter());
                    ExpectNothingHappens(client, "a press on the skip button in the crime step");
                }
                if (s == 7) {
                    client.Shot("tutorial-message-bottom-spotlight-tile");
                }
                const auto before = client.Latest();
                client.TapSpotlitTile(tile->second, "step-" + std::to_string(s));
                ASSERT_FALSE(HasFatalFailure()) << where;
                EXPECT_TRUE(client.RecordChanges(before, 5.0))
                    << where << ": the confirmed tile was not played";
            } else if (s == 5) {
                // A crimable tile is not this step's answer: only the skip button is.
                const auto crimable = controller->ViewModel()->FindCrimableTiles();
                ASSERT_FALSE(crimable.empty());
                EXPECT_FALSE(client.TapTile(client.CentralTile(crimable)))
                    << "a crime tile opened the pop-up";
                ExpectNothingHappens(client, "a tap on a crime tile in the skip step");
                ASSERT_TRUE(client.RunUntil([&] { return client.SpotlightShown(); }, 3.0));
                client.Shot("tutorial-spotlight-skip");
                const auto skip = controller->View().SkipButton().WorldCenter();
                client.ExpectUncovered(skip, "the skip button");
                EXPECT_LT(glm::length(client.Spotlight().Target() - skip), 140.0f)
                    << "the spotlight points at the skip button";
                EXPECT_TRUE(controller->View().SkipButton().Interactable());
                const auto before = client.Latest();
                client.Tap(skip);
                EXPECT_TRUE(client.RecordChanges(before, 5.0)) << "the skip was not played";
                EXPECT_FALSE(client.Latest().Tiles.empty());
            } else if (s == 13) {
                ASSERT_TRUE(client.RunUntil([&] { return client.SpotlightShown(); }, 3.0));
                client.Shot("tutorial-spotlight-vote");
                const auto votes = client.Latest().ProvisionalVotes.size();
                client.Tap(client.VotePoint(AI(2)));
                ExpectNothingHappens(client, "a vote for another player than the one asked for");
                EXPECT_EQ(client.Latest().ProvisionalVotes.size(), votes);
                const auto target = client.VotePoint(AI(1));
                client.ExpectUncovered(target, "AI player 1's vote button");
                EXPECT_LT(glm::length(client.Spotlight().Target() - target), 120.0f)
                    << "the spotlight points at AI player 1's vote button";
                client.Tap(target);
                ASSERT_TRUE(client.RunUntil(
                    [&] { return client.Latest().ProvisionalVotes.size() == votes + 1; }, 5.0));
                EXPECT_EQ(client.Latest().ProvisionalVotes.back().VotedId, AI(1));
            } else if (s == 14) {
                // Any choice ends it the scripted way.
                for (int n = 1; n <= 5; ++n) {
                    client.ExpectUncovered(client.VotePoint(AI(n)), "the final vote button of " + AI(n));
                }
                client.Shot("tutorial-final-vote");
                client.Tap(client.VotePoint(AI(3)));
                ASSERT_TRUE(client.RunUntil([&] { return !client.results.empty(); }, 60.0))
                    << "the result was never shown";
            } else {
                FAIL() << where << " asks for an action the test does not know";
            }
        }
    }

    ASSERT_EQ(client.results.size(), 1u);
    const auto& result = client.results.front().MatchEntity;
    EXPECT_EQ(result.Phase, "Result");
    ASSERT_TRUE(result.MostVotedPlayer != nullptr);
    EXPECT_EQ(result.MostVotedPlayer->PlayerId, AI(1)) << "AI player 1 is accused whatever the player voted";
    const auto& me = result.Players.at("Tutorial");
    ASSERT_TRUE(me.ResultDetail != nullptr);
    EXPECT_TRUE(me.ResultDetail->IsWin);

    // Step 15's tap was the last: the message goes and nothing follows.
    client.Run(5.0);
    EXPECT_EQ(client.Scenario(), TutorialScenarioManager::LastScenario);
    EXPECT_EQ(client.ShownMessage(), nullptr);
    EXPECT_FALSE(client.TapButtonUp());
}

// Step 0's three messages come one per tap, a second tap within a second is ignored, the last
// tap hides the box and starts the AI players' moves, and step 1 follows 1.2 s after they end.
TEST(TutorialScene, MessagesAdvanceOneTapAtATime) {
    Scripts::Match::UI::Testing::LanguageScope english("English");
    TutorialClient client;
    client.LoadTutorial();
    ASSERT_FALSE(HasFatalFailure());
    std::vector<int> aiMoves;
    std::vector<double> aiMovesEnded;
    auto started = client.Broker().Receive<Scripts::Match::Tutorial::TutorialStartAIMoveMessage>().Subscribe(
        [&](const Scripts::Match::Tutorial::TutorialStartAIMoveMessage& m) {
            aiMoves.push_back(m.Scenario);
        });
    auto ended = client.Broker().Receive<Scripts::Match::Tutorial::TutorialEndAIMoveMessage>().Subscribe(
        [&](const Scripts::Match::Tutorial::TutorialEndAIMoveMessage&) {
            aiMovesEnded.push_back(client.Now());
        });
    auto& middle = client.MessageView(MessagePositionType::Middle);

    ASSERT_TRUE(client.WaitForTapMessage(0, 0, 30.0));
    EXPECT_TRUE(client.tutorial->View().IsActiveSelf());
    EXPECT_EQ(middle.MessageText().GetText(), English("Whitmoor/TutorialMessage0-0"));
    client.TapMessage();
    ASSERT_TRUE(client.WaitForTapMessage(0, 1, 2.0)) << "the second message follows the tap";
    EXPECT_EQ(middle.MessageText().GetText(), English("Whitmoor/TutorialMessage0-1"));

    // Tapped again at once: ignored, the second message stays.
    client.Tap({1060.0f, 560.0f});
    client.Run(0.5);
    EXPECT_EQ(client.Step(), 1) << "a double tap skipped a message";
    EXPECT_TRUE(aiMoves.empty());

    client.TapMessage();
    ASSERT_TRUE(client.WaitForTapMessage(0, 2, 2.0));
    EXPECT_EQ(middle.MessageText().GetText(), English("Whitmoor/TutorialMessage0-2"));
    EXPECT_TRUE(aiMoves.empty()) << "the AI players wait for the last message";
    client.TapMessage();
    EXPECT_EQ(aiMoves, std::vector<int>{0}) << "the last tap starts step 0's AI moves";
    EXPECT_FALSE(client.TapButtonUp());
    client.Run(0.5);
    EXPECT_FALSE(middle.IsActiveSelf()) << "the box fades out while the AI players move";

    ASSERT_TRUE(client.RunUntil([&] { return !aiMovesEnded.empty(); }, 15.0));
    client.Run(1.1);
    EXPECT_EQ(client.Scenario(), 0) << "step 1 waits 1.2 s after the moves";
    client.Run(0.2);
    EXPECT_EQ(client.Scenario(), 1);
    ASSERT_TRUE(client.WaitForAction(1, 5.0));
    EXPECT_EQ(client.ShownMessage(), &client.MessageView(MessagePositionType::Top));
    started.Dispose();
    ended.Dispose();
}

// In Japanese every message, the tap hint and the spotlight read in Japanese.
TEST(TutorialScene, JapaneseTutorialShowsJapaneseText) {
    Scripts::Match::UI::Testing::LanguageScope japanese("Japanese");
    const auto& table = Platform::Localization::TermTable::Instance();
    const auto ja = [&](const std::string& key) { return table.Find(key, "Japanese").value_or("(none)"); };
    TutorialClient client;
    client.LoadTutorial();
    ASSERT_FALSE(HasFatalFailure());

    ASSERT_TRUE(client.WaitForTapMessage(0, 0, 30.0));
    auto* shown = client.ShownMessage();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->MessageText().GetText(), ja("Whitmoor/TutorialMessage0-0"));
    EXPECT_EQ(shown->TapText().GetText(), ja(TutorialMessageView::TapTerm));
    EXPECT_NE(shown->MessageText().GetText(), English("Whitmoor/TutorialMessage0-0"));
    client.Shot("tutorial-message-middle-ja");
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(client.WaitForTapMessage(0, i, 5.0));
        client.TapMessage();
    }
    ASSERT_TRUE(client.WaitForAction(1, 20.0));
    ASSERT_TRUE(client.RunUntil([&] { return client.SpotlightShown(); }, 2.0));
    EXPECT_EQ(client.ShownMessage()->MessageText().GetText(), ja("Whitmoor/TutorialMessage1-0"));
    EXPECT_EQ(client.Spotlight().MessageText().GetText(), ja(TutorialController::SelectTileTerm));
    client.Shot("tutorial-message-top-spotlight-tile-ja");
}

// Any other match publishes the start of step 0 too, but the tutorial stays hidden.
TEST(TutorialScene, OtherMatchesShowNoTutorial) {
    TutorialClient client;
    int starts = 0;
    auto counted =
        client.Broker().Receive<Scripts::Match::Tutorial::TutorialStartScenarioMessage>().Subscribe(
            [&](const Scripts::Match::Tutorial::TutorialStartScenarioMessage&) { ++starts; });
    client.Load([](MatchController& c) {
        c.SetSoloMatchEssentialData(4, "Easy", Scripts::Title::Common::Rules::MapType::Map4A);
    });
    ASSERT_FALSE(HasFatalFailure());
    auto* tutorial = client.App().Scenes().Current()->FindAs<TutorialController>("TutorialController");
    ASSERT_NE(tutorial, nullptr);
    ASSERT_TRUE(client.RunUntil([&] { return starts > 0; }, 30.0));
    client.Run(3.0);
    EXPECT_FALSE(tutorial->IsActive());
    EXPECT_FALSE(tutorial->View().IsActiveSelf());
    EXPECT_FALSE(tutorial->Scenario().has_value()) << "no step is shown outside the tutorial";
    counted.Dispose();
}

}  // namespace
}  // namespace Whitmoor::Tests
