// The heads-up views first: their headers name the shared Common namespace in a way that the
// match rules' own Common namespace, once declared, would capture.
#include "Scripts/Match/Result/MatchResultController.h"
#include "Scripts/Match/Result/MatchResultMessages.h"
#include "Scripts/Match/Result/MatchResultPlayerCell.h"
#include "Scripts/Match/Result/MatchResultView.h"
#include "Scripts/Match/Result/UseJackTicketPopUpView.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Engine/Preferences/PreferenceStore.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Text.h"
#include "Platform/Localization/TermTable.h"
#include "Platform/Rx/MessageBroker.h"
#include "Platform/Services/IStoreReviewService.h"
#include "Platform/Services/PicturesFolderSharer.h"
#include "Scripts/Common/Controller/StartMatchMakingMessage.h"
#include "Scripts/Common/Shell/UserPreferences.h"
#include "Scripts/Common/UI/PopUpCanvas.h"
#include "Scripts/Common/Util/AnimationQueue.h"
#include "Scripts/Common/WhitmoorException.h"
#include "Scripts/Match/Models/ReplayMatchModel.h"
#include "Scripts/Match/Scene/MatchMessages.h"
#include "Tests/Scripts/Match/Result/MatchResultTestSupport.h"

namespace Whitmoor::Scripts::Match::Result {
namespace {

using MatchType = Scripts::Common::Constants::MatchType;
using Platform::Engine::Testing::HeadlessApp;
using Scene::MatchResultInitMessage;
using Scene::MatchResultMessage;
using Testing::Advance;
using Testing::EndedMatch;

// Offers no store review flow: the request is refused and the launch does nothing, so the tests
// see just the game's own pop-up.
class NoReview : public Platform::Services::IStoreReviewService {
public:
    bool RequestReviewFlow() override { return false; }
    void LaunchReviewFlow() override {}
};

// A result canvas as the match scene builds it, on its own bus, queue, preferences and folders.
class Flow {
public:
    // storedWins is the win count already in the preferences before a match is published. Three
    // stored wins and one new one make four, which the review test relies on.
    explicit Flow(int storedWins = 0)
        : _store(app.Folder() / "preferences-review"),
          preferences(_store),
          sharer(app.Folder() / "Pictures") {
        app.App().SetDrawFrames(false);
        // The review question appears on this pop-up canvas, which sits at the root of the current
        // scene and not under the result canvas.
        popUp = &app.App().Scenes().Current()->AddRoot<Scripts::Common::UI::PopUpCanvas>();
        preferences.SetStoreReview({storedWins, false});
        view = &app.Root().AddChild<MatchResultView>();
        // Starts hidden, so finding the view active later proves that a result has shown it.
        view->SetActive(false);
        jackTicket = &app.Root().AddChild<UseJackTicketPopUpView>();
        // The settings hold plain pointers to members of this Flow, so the object must not be
        // copied or moved while the controller uses them.
        MatchResultSettings settings;
        settings.Broker = &broker;
        settings.Queue = &queue;
        settings.Preferences = &preferences;
        settings.ReplayFolder = app.Folder();
        settings.StoreReview = &review;
        settings.Sharer = &sharer;
        settings.Bind = BindMatchResultMessages<MatchResultInitMessage, MatchResultMessage>;
        controller = &app.Root().AddChild<MatchResultController>(*view, *jackTicket, std::move(settings));
        // An empty scene under the name the title button loads. Without it the button would have
        // no scene to go to, and SceneName could not show the change.
        app.App().Scenes().Register("TitleScene", [](Platform::Engine::Scene&) {});
        app.Frames();
        // Navigation names and ticket choices go into two lists in order of arrival, so a test can
        // check both what was sent and how often.
        _sent =
            controller->NavigationSent.Subscribe([this](const std::string& name) { sent.push_back(name); });
        _matchMaking = broker.Receive<Scripts::Common::Controller::StartMatchMakingMessage>().Subscribe(
            [this](const auto& message) { matchMaking.push_back(message.IsUseJackTicket); });
    }
    // The callbacks push into the sent and matchMaking lists, so both subscriptions end before any
    // member is destroyed.
    ~Flow() {
        _sent.Dispose();
        _matchMaking.Dispose();
    }

    // The init message goes first, because a result that arrives without one is ignored. The 12
    // seconds let the result's animations play out, so tests start from a settled screen.
    void Publish(MatchType type, bool isReplay, const Entities::MatchEntity& match,
                 const std::string& myId = "p0") {
        broker.Publish(MatchResultInitMessage{type});
        broker.Publish(MatchResultMessage{isReplay, match, myId});
        Advance(app, 12.0);
    }
    // Builds a new model on the folder for each call, so the count comes from what was saved and
    // not from a list held by the controller.
    std::size_t SavedReplays() const { return Models::ReplayMatchModel(app.Folder()).LoadReplay().size(); }
    std::string SceneName() { return app.App().Scenes().Current()->Name(); }

    // Declared first because members are initialised in declaration order, and the store and the
    // sharer take their paths from its folder.
    HeadlessApp app;

private:
    // Has to stay between app and preferences: its path needs the first, and the second is
    // constructed from it. That is why a private section interrupts the public one.
    Platform::Engine::PreferenceStore _store;

public:
    Scripts::Common::Shell::UserPreferences preferences;
    Platform::Rx::MessageBroker broker;
    Scripts::Common::Util::AnimationQueue queue;
    NoReview review;
    Platform::Services::PicturesFolderSharer sharer;
    Scripts::Common::UI::PopUpCanvas* popUp = nullptr;
    MatchResultView* view = nullptr;
    UseJackTicketPopUpView* jackTicket = nullptr;
    MatchResultController* controller = nullptr;
    std::vector<std::string> sent;
    std::vector<bool> matchMaking;

private:
    Platform::Rx::Disposable _sent;
    Platform::Rx::Disposable _matchMaking;
};

// type goes into the match record and matchType into the init message; they differ for a replay,
// whose record keeps its original type. wins and saved are the totals expected afterwards.
struct SaveCase {
    const char* name;
    const char* type;
    MatchType matchType;
    bool isReplay;
    bool jackWon;
    int wins;
    std::size_t saved;
};

class MatchResultSaving : public ::testing::TestWithParam<SaveCase> {};

TEST_P(MatchResultSaving, CountsTheWinAndSavesOnlyNewOnlineMatchesOnce) {
    const auto& param = GetParam();
    Flow flow;
    // The result is seen from p0, a detective, so jackWon decides the outcome: false gives a win
    // and a count of 1, true a loss and 0.
    const auto match = EndedMatch(param.type, 4, param.jackWon);
    flow.Publish(param.matchType, param.isReplay, match);
    // A second result is ignored: no second win, no second copy.
    flow.broker.Publish(MatchResultMessage{param.isReplay, match, "p0"});
    Advance(flow.app, 1.0);
    EXPECT_EQ(flow.preferences.GetStoreReview().TotalWin, param.wins);
    EXPECT_EQ(flow.SavedReplays(), param.saved);
    EXPECT_TRUE(flow.view->IsActiveSelf()) << "the result screen is shown";
    // The queue has to be empty as well, because an animation left waiting would hold up whatever
    // is queued next.
    EXPECT_FALSE(flow.queue.IsPlayingQueue());
}

// Rank and Room matches are stored even when lost, Solo and Tutorial matches are not. The replay
// row has a Rank record but expects no new copy. The names become test names, so they must be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatchResultSaving,
    ::testing::Values(SaveCase{"SoloWin", "Solo", MatchType::Solo, false, false, 1, 0},
                      SaveCase{"TutorialWin", "Tutorial", MatchType::Tutorial, false, false, 1, 0},
                      SaveCase{"RankWin", "Rank", MatchType::Rank, false, false, 1, 1},
                      SaveCase{"RoomLoss", "Room", MatchType::Room, false, true, 0, 1},
                      SaveCase{"ReplayOfAWin", "Rank", MatchType::Replay, true, false, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MatchResultFlowTest, AResultBeforeTheSceneStartedIsNotShown) {
    Flow flow;
    // Published directly, because Flow::Publish would send the init message first and the result
    // would be accepted.
    flow.broker.Publish(MatchResultMessage{false, EndedMatch("Rank", 4), "p0"});
    Advance(flow.app, 1.0);
    EXPECT_FALSE(flow.controller->HasResult());
    EXPECT_EQ(flow.SavedReplays(), 0u);
}

TEST(MatchResultFlowTest, ADueReviewStopsTheTitleButtonUntilLater) {
    // Three stored wins plus the one published below reach four, and at that count the title
    // button asks for a review.
    Flow flow(3);
    flow.Publish(MatchType::Solo, false, EndedMatch("Solo", 4));
    ASSERT_EQ(flow.preferences.GetStoreReview().TotalWin, 4);
    flow.view->TitleButton().Clicked.Invoke();
    // A scene change would show after these frames, so the check that the title scene is not
    // loaded means something.
    flow.app.Frames(2);
    EXPECT_TRUE(flow.popUp->IsShown()) << "the review is asked for instead";
    EXPECT_NE(flow.SceneName(), "TitleScene");

    // This is the button for later. It sets the win count back to 0, so the next click on the
    // title button finds no review due and changes the scene.
    flow.popUp->LeftButton2().Clicked.Invoke();
    EXPECT_EQ(flow.preferences.GetStoreReview().TotalWin, 0);
    flow.view->TitleButton().Clicked.Invoke();
    flow.app.Frames(2);
    EXPECT_EQ(flow.SceneName(), "TitleScene");
}

TEST(MatchResultFlowTest, AgainGoesBackToTheRoomOrAsksWhoToPlayInARankMatch) {
    {
        Flow flow;
        flow.Publish(MatchType::Room, false, EndedMatch("Room", 4));
        flow.view->AgainButton().Clicked.Invoke();
        // A room match goes back without asking, and no matchmaking message may go out with the
        // navigation.
        EXPECT_EQ(flow.sent, std::vector<std::string>{"MatchResultRoom"});
        EXPECT_TRUE(flow.matchMaking.empty());
    }
    {
        Flow flow;
        flow.Publish(MatchType::Rank, false, EndedMatch("Rank", 4));
        flow.view->AgainButton().Clicked.Invoke();
        EXPECT_TRUE(flow.jackTicket->IsShown());
        // Closing by the background must leave nothing behind: no navigation is sent, and the
        // again button can open the pop-up afresh.
        flow.jackTicket->BackgroundClicked.Invoke();
        EXPECT_FALSE(flow.jackTicket->IsShown()) << "the background closes it without a choice";
        EXPECT_TRUE(flow.sent.empty());

        // Each choice closes the pop-up, so the again button is pressed once more before the
        // second. Using the ticket sends true and declining sends false, while the navigation name
        // is the same for both.
        flow.view->AgainButton().Clicked.Invoke();
        flow.jackTicket->UseButton().Clicked.Invoke();
        flow.view->AgainButton().Clicked.Invoke();
        flow.jackTicket->NotUseButton().Clicked.Invoke();
        EXPECT_EQ(flow.sent,
                  (std::vector<std::string>{"MatchResultStartMatchMaking", "MatchResultStartMatchMaking"}));
        EXPECT_EQ(flow.matchMaking, (std::vector<bool>{true, false}));
        EXPECT_FALSE(flow.jackTicket->IsShown());
    }
    {
        Flow flow;
        flow.Publish(MatchType::Solo, false, EndedMatch("Solo", 4));
        // The handler is called directly because the view hides the again button in a solo match.
        // ADD_FAILURE reports the case in which nothing is thrown.
        try {
            flow.controller->OnAgainButton();
            ADD_FAILURE() << "a solo match has no again";
        } catch (const Scripts::Common::WhitmoorException& error) {
            EXPECT_EQ(std::string(error.what()), "Type must be Rank of Room: Solo");
        }
    }
}

TEST(MatchResultFlowTest, SharingHidesTheOtherNamesForThePictureAndSavesIt) {
    Flow flow;
    flow.Publish(MatchType::Rank, false, EndedMatch("Rank", 5));
    std::vector<bool> shownAtCapture;
    // Empty until the controller reports, so a share that never finished can be told from one that
    // failed with false.
    std::optional<bool> shared;
    auto done = flow.controller->Shared.Subscribe([&](bool ok) { shared = ok; });
    flow.view->ShareButton().Clicked.Invoke();
    // No frame has run since the click, so the names must be hidden by the click itself, ahead of
    // the picture. The local player's name stays.
    for (auto* cell : flow.view->Cells()) {
        EXPECT_EQ(cell->NameText().IsActiveSelf(), cell->PlayerId() == "p0") << cell->PlayerId();
    }
    // Half a second of frames lets the picture be taken and written and the names come back.
    Advance(flow.app, 0.5);
    // The callback refers to a local variable, so it is disconnected as soon as the outcome is in.
    done.Dispose();
    ASSERT_EQ(shared, true);
    for (auto* cell : flow.view->Cells()) {
        EXPECT_TRUE(cell->NameText().IsActiveSelf()) << cell->PlayerId() << " is shown again";
    }
    std::vector<std::filesystem::path> pictures;
    for (const auto& entry : std::filesystem::directory_iterator(flow.app.Folder() / "Pictures")) {
        pictures.push_back(entry.path());
    }
    // One press makes one picture. This is asserted because the checks below read the first entry.
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].extension(), ".png");
    EXPECT_GT(std::filesystem::file_size(pictures[0]), 1000u) << "a whole screen, not an empty file";
    EXPECT_TRUE(flow.view->NoteText().IsActiveSelf());
    // The note must contain the full path of the file, so that the player can find the picture.
    EXPECT_NE(flow.view->NoteText().GetText().find(pictures[0].string()), std::string::npos)
        << flow.view->NoteText().GetText();
    Testing::Save(flow.app, "rank_shared_note_1280");
}

TEST(MatchResultFlowTest, AFailedShareShowsAnErrorAndTheNamesAgain) {
    Flow flow;
    flow.Publish(MatchType::Room, false, EndedMatch("Room", 4));
    // A plain file now holds the name of the picture folder, so no picture can be written into it.
    // The temporary stream closes at the end of the statement, before the share button is pressed.
    std::ofstream(flow.app.Folder() / "Pictures") << "a file where the folder should be";
    flow.view->ShareButton().Clicked.Invoke();
    Advance(flow.app, 0.5);
    EXPECT_EQ(flow.view->NoteText().GetText(),
              Platform::Localization::TermTable::Instance().Get(MatchResultController::ShareFailedTerm));
    // The names come back on the failing path too; otherwise the other players would stay nameless
    // on the result screen.
    for (auto* cell : flow.view->Cells()) {
        EXPECT_TRUE(cell->NameText().IsActiveSelf());
    }
}

}  // namespace
}  // namespace Whitmoor::Scripts::Match::Result
