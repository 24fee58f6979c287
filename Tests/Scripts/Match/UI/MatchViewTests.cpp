/*
 * Builds the match's heads-up view in a headless app, puts it into set situations and checks its
 * state, texts and positions at chosen moments. Most tests go the same way: choose a language,
 * make a Fixture, hand players to the view, call its methods, move the clock with Advance, then
 * compare and often save a picture. Animations move on with the app's clock, so a check placed
 * before the matching Advance sees the state before the change. Positions and taps are in canvas
 * units of 1920 x 1080, even where the window is 1280 x 720.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/Text.h"
#include "Scripts/Common/Shell/WhitmoorColors.h"
#include "Scripts/Common/WhitmoorException.h"
#include "Scripts/Match/UI/ConfirmView.h"
#include "Scripts/Match/UI/IdentityCardView.h"
#include "Scripts/Match/UI/MatchPlayerView.h"
#include "Scripts/Match/UI/MatchView.h"
#include "Scripts/Match/UI/PhaseCutInView.h"
#include "Scripts/Match/UI/PhaseView.h"
#include "Scripts/Match/UI/TurnView.h"
#include "Scripts/Match/UI/UnveilIdentityView.h"
#include "Scripts/Match/UI/VoteView.h"
#include "Tests/Scripts/Match/UI/MatchUITestSupport.h"

namespace Whitmoor::Scripts::Match::UI {
namespace {

using Common::Constants;
using Common::Shell::WhitmoorColors;
using Platform::Engine::Testing::HeadlessApp;
using Platform::Localization::TermTable;
using Testing::ExpectTextsFit;
using Testing::LanguageScope;
using Testing::MakePlayers;
using Testing::Players;
using Testing::Save;

// Runs the clock on in small frames (drawing none of them).
void Advance(HeadlessApp& app, double seconds) {
    // The last step is cut to what remains, so the total matches the time asked for: 0.85 s runs
    // as 25 steps of 1/30 s and one of about 0.017 s. The 1e-9 keeps rounding in the running sum
    // from adding a tiny extra step.
    const double step = 1.0 / 30.0;
    for (double done = 0.0; done < seconds - 1e-9; done += step) {
        app.App().Step(std::min(step, seconds - done));
    }
}

// One app with one MatchView under its root. The language has to be set before this is made if
// texts are looked up while the view is built, so the tests declare their LanguageScope first; it
// then also outlives the view.
struct Fixture {
    explicit Fixture(glm::ivec2 size = {1280, 720}) : app(size) {
        // Stepping the clock draws nothing; pictures are taken on demand through Save.
        app.App().SetDrawFrames(false);
        // Roughly the board's night colour, so contrast shows as it would in a match.
        app.App().SetBackgroundColor(Platform::Engine::Color::FromBytes(38, 52, 60));
        view = &app.Root().AddChild<MatchView>();
    }
    HeadlessApp app;
    // Points into the node tree under app's root, so it is valid just as long as app and must not
    // be deleted here.
    MatchView* view = nullptr;
};

// Lays the tokens out in columns of three, in map order, so that no two share a place. The fifth
// player (i = 4) gets x = 950 and y = 580, with the head at 700. The first anchor field is 0 for
// the first line of tokens and 2 for the next, and the callers pass that 2 on to ShowVoteButtons
// as well.
std::map<std::string, TokenScreenAnchors> SpreadAnchors(const Players& players) {
    std::map<std::string, TokenScreenAnchors> anchors;
    int i = 0;
    for (const auto& [id, player] : players) {
        const float x = 760.0f + 190.0f * static_cast<float>(i % 3);
        const int row = i / 3;
        const float y = 380.0f + 200.0f * static_cast<float>(row);
        anchors[id] = {row == 0 ? 0 : 2, {x, y + 120.0f}, {x, y + 80.0f}, {x, y + 40.0f}};
        ++i;
    }
    return anchors;
}

struct ScreenCase {
    // Used for the gtest case name and the picture's file name, so no spaces or punctuation other
    // than underscores.
    const char* name;
    // From 4 to 6: the test body names p0 to p3 directly, and MakePlayers has six names.
    int players;
    const char* language;
    glm::ivec2 size;
};

class MatchViewScreens : public ::testing::TestWithParam<ScreenCase> {};

// The whole heads-up layer in a busy moment of a provisional vote: a turn player with a timer,
// connection troubles, votes on buttons and views, the caption and the skip button.
TEST_P(MatchViewScreens, ShowsEveryPlayerAndFitsItsTexts) {
    const auto& param = GetParam();
    // Declared before the fixture, so the previous language comes back after the view is gone.
    LanguageScope language(param.language);
    Fixture fixture(param.size);
    auto& view = *fixture.view;
    const auto players = MakePlayers(param.players);
    view.SetMatchType(Constants::MatchType::Rank);
    view.SetPlayers(players, "p0", Constants::MatchType::Rank);
    // Fatal checks, because the code below indexes these lists and would read past their end if
    // views were missing.
    ASSERT_EQ(view.PlayerViews().size(), static_cast<std::size_t>(param.players));
    ASSERT_EQ(view.VoteViews().size(), static_cast<std::size_t>(param.players));
    for (std::size_t i = 0; i < view.PlayerViews().size(); ++i) {
        EXPECT_EQ(view.PlayerViews()[i]->PlayerId(), "p" + std::to_string(i))
            << "player views go by seat order";
    }

    // From here the calls pile up with no time between them, so their animations overlap; a single
    // Advance then carries all of them to their end.
    view.ChangePlayer(players, "p2");
    view.SetTimeLeft(players.at("p2"), 27.6f);
    view.SetConnectionStatus(players.at("p3"), true, false);
    view.SetConnectionStatus(players.at("p1"), false, true);
    view.ShowVoteButtons(SpreadAnchors(players), 2);
    view.ProvisionalVote(players.at("p0"), players.at("p1"), false);
    view.ProvisionalVote(players.at("p2"), players.at("p1"), false);
    view.ProvisionalVote(players.at("p3"), players.at("p2"), true);
    // The id names the one player whose button stays unusable while the others are switched on.
    view.SetInteractableVoteButtons(true, "p0");
    view.FinalVote(players.at("p0"), players.at("p3"));
    view.FinalVote(players.at("p1"), players.at("p3"));
    view.Phase().SetPhase(Constants::MatchPhase::ProvisionalVote, 3, param.players, 3);
    view.ShowSkipButton(true);
    Advance(fixture.app, 1.6);

    // Compared exactly, not within a tolerance: the slide has to end on the constant itself. The
    // turn player p2 stands out while p0 is back at the left.
    EXPECT_EQ(view.PlayerViews()[2]->Panel().Position().x, MatchPlayerView::TurnPosition);
    EXPECT_EQ(view.PlayerViews()[0]->Panel().Position().x, MatchPlayerView::LeftPosition);
    // 27.6 reads as 27, so the fraction is dropped rather than rounded. The 1.6 s that have passed
    // do not lower it: the view shows the time it was last given and does not count down by
    // itself.
    EXPECT_EQ(view.PlayerViews()[2]->TimerText().GetText(), "27");
    // p0 and p2 voted for p1, while p3 voted for p2, which leaves two voters here.
    EXPECT_EQ(view.VoteViewOf("p1")->VoterCount(), 2u);
    EXPECT_TRUE(view.VoteViewOf("p1")->IsInteractable());
    EXPECT_FALSE(view.VoteViewOf("p0")->IsInteractable()) << "the local player never votes for themselves";
    ExpectTextsFit(view, param.name);
    Save(fixture.app, std::string("match_view_") + param.name);
}

// Four players leave out the Maniac, five and six include one; both languages and both window
// sizes occur, since text width and scaling decide whether a text fits.
INSTANTIATE_TEST_SUITE_P(Layouts, MatchViewScreens,
                         ::testing::Values(ScreenCase{"four_english_720", 4, "English", {1280, 720}},
                                           ScreenCase{"five_japanese_1080", 5, "Japanese", {1920, 1080}},
                                           ScreenCase{"six_japanese_720", 6, "Japanese", {1280, 720}},
                                           ScreenCase{"six_english_1080", 6, "English", {1920, 1080}}),
                         [](const auto& info) { return std::string(info.param.name); });

// One row of the cut-in table: how to start it, which terms it must end up showing and when it is
// in and gone.
struct CutInCase {
    const char* name;
    // A callable, so that one test body can start cut-ins whose methods take different arguments.
    std::function<std::shared_ptr<Platform::Tween::Sequence>(PhaseCutInView&)> show;
    std::string mainTerm;
    std::string subTerm;
    // When set, the main text is expected to begin with "DAY2 ", so the show function must pass 2
    // as its day.
    bool dayPrefix;
    // When the cut-in is fully in, and when it is gone (negative: it stays).
    double inAt;
    // Counted from the start, like inAt, so the test advances by the difference:
    // start_investigation is in at 0.85 s and gone at 3.9 s, another 3.05 s. The times in the
    // table carry 0.05 s of slack on top of each animation, as in 0.3 + 0.5 + 0.05 = 0.85.
    double goneAt;
};

class CutIns : public ::testing::TestWithParam<CutInCase> {};

// Each cut-in ends its way in showing the whole text of its terms, then leaves (or stays) on time.
TEST_P(CutIns, ShowTheirWholeTextsAndLeaveOnTime) {
    const auto& param = GetParam();
    for (const char* language : {"English", "Japanese"}) {
        LanguageScope scope(language);
        // Made afresh for each language, so no state of one run reaches the next, and each
        // language is tried at a different window size.
        Fixture fixture(std::string(language) == "English" ? glm::ivec2{1280, 720} : glm::ivec2{1920, 1080});
        auto& cutIn = fixture.view->CutIn();
        // The returned sequence is not kept; the test follows the cut-in through the view alone.
        param.show(cutIn);
        Advance(fixture.app, param.inAt);
        const auto& terms = TermTable::Instance();
        // The prefix is the same in both languages; just the term after it is translated.
        const std::string main =
            (param.dayPrefix ? std::string("DAY2 ") : std::string()) + terms.Get(param.mainTerm);
        EXPECT_EQ(cutIn.MainText().GetText(), main) << param.name << " " << language;
        // An empty reveal count means that no limit is left on the characters shown. The text
        // itself is complete from the start of typing, so comparing GetText alone would not show
        // that the typing has ended.
        EXPECT_FALSE(cutIn.MainText().RevealCount().has_value())
            << param.name << ": the main text is typed out";
        if (!param.subTerm.empty()) {
            EXPECT_EQ(cutIn.SubText().GetText(), terms.Get(param.subTerm)) << param.name;
            EXPECT_FALSE(cutIn.SubText().RevealCount().has_value()) << param.name;
        }
        EXPECT_TRUE(cutIn.IsActiveSelf());
        EXPECT_NEAR(cutIn.Panel().Position().x, 0.0f, 0.01f);
        ExpectTextsFit(cutIn, std::string(param.name) + " " + language);
        Save(fixture.app, std::string("cut_in_") + param.name + "_" + language);
        if (param.goneAt > 0) {
            // The panel is checked again after hiding, since a cut-in that slides out has to put
            // it back at 0 for the next one to start from the right place.
            Advance(fixture.app, param.goneAt - param.inAt);
            EXPECT_FALSE(cutIn.IsActiveSelf()) << param.name << " should be gone";
            EXPECT_NEAR(cutIn.Panel().Position().x, 0.0f, 0.01f) << "the panel returns for the next cut-in";
        } else {
            // Five more seconds is longer than the rest of any cut-in in the table that does
            // leave, the longest being 4.35 s.
            Advance(fixture.app, 5.0);
            EXPECT_TRUE(cutIn.IsActiveSelf()) << param.name << " stays up";
        }
    }
}

// Typed: in 0.3 (fade) + 1 (+ 1 for the sub text); slid: in 0.3 + 0.5 (+ 0.5 for the sub text).
INSTANTIATE_TEST_SUITE_P(
    Table, CutIns,
    ::testing::Values(
        CutInCase{"start_investigation", [](PhaseCutInView& v) { return v.ShowStartInvestigation(2); },
                  "Whitmoor/MatchPhaseCutInStartInvestigation", "", true, 0.85, 0.85 + 2.0 + 1.05},
        CutInCase{"night_not_jack", [](PhaseCutInView& v) { return v.ShowNightNotJack(2); },
                  "Whitmoor/MatchPhaseCutInNight", "Whitmoor/MatchPhaseCutInJackIsInAction", true, 2.35, -1},
        CutInCase{"night_jack", [](PhaseCutInView& v) { return v.ShowNightJackCanAct(2, false); },
                  "Whitmoor/MatchPhaseCutInNight", "Whitmoor/MatchPhaseCutInJackCommitsCrime", true, 2.35,
                  2.35 + 1.5 + 0.35},
        CutInCase{"night_jack_cannot", [](PhaseCutInView& v) { return v.ShowNightJackCannotAct(2, 4.0f); },
                  "Whitmoor/MatchPhaseCutInNight", "Whitmoor/MatchPhaseCutInCantCommitCrime", true, 2.35,
                  2.35 + 4.0 + 0.35},
        CutInCase{"report", [](PhaseCutInView& v) { return v.ShowReportLastNight(); },
                  "Whitmoor/MatchPhaseCutInReportLastNight", "", false, 1.35, 1.35 + 2.0 + 0.35},
        CutInCase{"no_crime", [](PhaseCutInView& v) { return v.ShowNoCrime(); },
                  "Whitmoor/MatchPhaseCutInNoCrimeCommitted", "", false, 1.35, 1.35 + 2.0 + 0.35},
        CutInCase{"waiting_final_votes", [](PhaseCutInView& v) { return v.ShowWaitingFinalVotes(); },
                  "Whitmoor/MatchPhaseCutInWaitingFinalVotes", "", false, 1.35, -1},
        CutInCase{"end_final_vote", [](PhaseCutInView& v) { return v.ShowEndFinalVote(); },
                  "Whitmoor/MatchPhaseCutInEndFinalVote", "Whitmoor/MatchPhaseCutInVoteResult", false, 1.35,
                  1.35 + 2.0 + 1.05}),
    [](const auto& info) { return std::string(info.param.name); });

// A typed cut-in part-way shows only the first characters, laid out where the whole text will be.
TEST(PhaseCutInViewTest, TypesCharacterByCharacter) {
    LanguageScope scope("Japanese");
    Fixture fixture;
    auto& cutIn = fixture.view->CutIn();
    cutIn.ShowNoCrime();
    // 0.3 s of fade and then 0.55 s of the one second of typing, so a little over half of the
    // characters should be out.
    Advance(fixture.app, 0.3 + 0.05 + 0.5);
    const auto shown = cutIn.MainText().RevealCount();
    // Fatal, because the count is dereferenced next; it has no value once typing is over.
    ASSERT_TRUE(shown.has_value());
    EXPECT_GT(*shown, 0u);
    EXPECT_LT(*shown, cutIn.MainText().CharacterCount());
    Save(fixture.app, "cut_in_typing_half");
}

// Vote buttons raise their own player's id, and the local player's own button stays unusable.
TEST(MatchViewTest, VoteButtonsRaiseTheirPlayerAndNeverTheLocalOne) {
    // Taps go through the app at a button's centre, so this covers hit testing as well as the
    // event. SpreadAnchors keeps the six buttons apart, so that each tap can reach just its own.
    Fixture fixture;
    auto& view = *fixture.view;
    const auto players = MakePlayers(6);
    view.SetPlayers(players, "p4", Constants::MatchType::Rank);
    view.ShowVoteButtons(SpreadAnchors(players), 2);
    std::vector<std::string> pressed;
    // The handler writes to pressed by reference, so the subscription is made after that list and
    // disposed before the test ends.
    auto subscription = view.VoteClicked.Subscribe([&](const std::string& id) { pressed.push_back(id); });

    auto centre = [&](const std::string& id) { return view.VoteViewOf(id)->VoteButton().WorldCenter(); };
    fixture.app.Tap(centre("p2"));
    EXPECT_TRUE(pressed.empty()) << "buttons start unusable";

    // p4 is the local player from SetPlayers and is named again here, since this call decides
    // whose button is left out.
    view.SetInteractableVoteButtons(true, "p4");
    Advance(fixture.app, 0.6);
    for (const auto& [id, player] : players) {
        fixture.app.Tap(centre(id));
        Advance(fixture.app, 0.1);
    }
    // Comparing the whole list checks three things at once: the order of the taps, that p4 raised
    // nothing and that no tap raised its event twice.
    EXPECT_EQ(pressed, (std::vector<std::string>{"p0", "p1", "p2", "p3", "p5"}));
    EXPECT_NEAR(view.VoteViewOf("p4")->VoteButton().Opacity(), VoteView::UnusableOpacity, 1e-4);

    view.SetInteractableVoteButtons(false, "p4");
    Advance(fixture.app, 0.6);
    // Emptied so that the check below sees just the tap made after the buttons were switched off.
    pressed.clear();
    fixture.app.Tap(centre("p1"));
    EXPECT_TRUE(pressed.empty());
    EXPECT_NEAR(view.VoteViewOf("p1")->VoteButton().Opacity(), VoteView::UnusableOpacity, 1e-4);
    subscription.Dispose();
}

// Buttons stand clear above their token's head, higher the further back the row; a token beside
// the player panels gets its button right of them, and one by the top edge keeps it on the screen.
TEST(MatchViewTest, VoteButtonsStandAboveTheirTokensClearOfThePanels) {
    Fixture fixture;
    auto& view = *fixture.view;
    const auto players = MakePlayers(5);
    view.SetPlayers(players, "p0", Constants::MatchType::Rank);
    // Canvas points, Y up: top (the head), middle and bottom (the feet) of each figure.
    const std::map<std::string, TokenScreenAnchors> anchors{
        {"p0", {3, {1000, 700}, {1000, 650}, {1000, 600}}},
        {"p1", {2, {1300, 500}, {1300, 450}, {1300, 400}}},
        {"p2", {1, {1600, 300}, {1600, 250}, {1600, 200}}},
        {"p3", {0, {500, 700}, {500, 650}, {500, 600}}},
        {"p4", {3, {1400, 1060}, {1400, 1010}, {1400, 960}}},
    };
    // 3 is the highest row number among the anchors, so p0 is in the back row, p1 (row 2) in the
    // middle one and p2 (row 1) in front.
    view.ShowVoteButtons(anchors, 3);

    // Only the three tokens with free space around them are listed. p3 and p4 are moved by the
    // panels and the screen edge, so an exact place above the head does not apply to them.
    const std::map<std::string, float> clearance{{"p0", MatchView::VoteClearanceBackRow},
                                                 {"p1", MatchView::VoteClearanceMiddleRow},
                                                 {"p2", MatchView::VoteClearanceFrontRows}};
    for (const auto& [id, lift] : clearance) {
        auto& vote = *view.VoteViewOf(id);
        EXPECT_TRUE(vote.IsActiveSelf()) << id;
        // (0.5, 0) is the middle of the button's lower edge, the point that has to sit over the
        // head: for p0 at x = 1000 and y = 700 plus the back row's clearance.
        const glm::vec2 bottomCentre = vote.VoteButton().WorldPointAt({0.5f, 0.0f});
        EXPECT_NEAR(bottomCentre.x, anchors.at(id).Top.x, 0.01f) << id << " stands over its own token";
        EXPECT_NEAR(bottomCentre.y, anchors.at(id).Top.y + lift, 0.01f) << id << " clears the head";
    }
    EXPECT_GT(MatchView::VoteClearanceBackRow, MatchView::VoteClearanceFrontRows);

    // p3's token is at x = 500. Its whole vote view is measured here, not just the button, because
    // the row of voters must keep off the panels too.
    const auto beside = view.VoteViewOf("p3")->Geometry().WorldBounds();
    const auto panels = view.PlayerArea().Geometry().WorldBounds();
    EXPECT_GE(beside.x, panels.x + panels.width) << "the button would cover the panels or their votes";
    EXPECT_GE(beside.y, 700.0f) << "still above the head";

    // p4's head is at 1060, just 20 units below the canvas top, so the usual place above it would
    // run off the screen.
    const auto top = view.VoteViewOf("p4")->Geometry().WorldBounds();
    EXPECT_LE(top.y + top.height, 1080.0f) << "the button and its voter row stay on the screen";

    view.HideVoteButtons();
    EXPECT_FALSE(view.VoteViewOf("p0")->IsActiveSelf());
}

// These cases run in a loop inside one test, so the name is just a label in failure messages and
// may hold spaces and commas.
struct PlacementCase {
    const char* name;
    glm::vec2 point;
    bool above;
};

// The pop-up stands beside the tapped point on the asked side, and always inside the canvas.
TEST(ConfirmViewTest, StandsBesideThePointInsideTheCanvas) {
    const std::vector<PlacementCase> cases{
        {"centre above", {960, 400}, true}, {"centre below", {960, 700}, false},
        {"left edge", {30, 300}, true},     {"right edge", {1900, 800}, false},
        {"top, above", {1200, 1060}, true}, {"bottom, below", {700, 20}, false},
    };
    // A single view takes all placements in turn, so each must come out right whatever the one
    // before it was. The pop-up is not shown here: its geometry follows from SetPlacement alone.
    Fixture fixture;
    auto& confirm = fixture.view->Confirm();
    for (const auto& c : cases) {
        confirm.SetPlacement(c.point, c.above);
        const auto box = confirm.PopUp().Geometry().WorldBounds();
        // The 0.01 in these four checks allows for float rounding when the box lies right against
        // the margin.
        EXPECT_GE(box.x, ConfirmView::EdgeMargin - 0.01f) << c.name;
        EXPECT_GE(box.y, ConfirmView::EdgeMargin - 0.01f) << c.name;
        EXPECT_LE(box.x + box.width, 1920.0f - ConfirmView::EdgeMargin + 0.01f) << c.name;
        EXPECT_LE(box.y + box.height, 1080.0f - ConfirmView::EdgeMargin + 0.01f) << c.name;
        const bool roomAbove =
            c.point.y + 22.0f + ConfirmView::PopUpHeight <= 1080.0f - ConfirmView::EdgeMargin;
        // The side is checked just where the pop-up fits there, with 22 units between it and the
        // point. At y = 1060 nothing fits above, and at y = 20 the gap alone already reaches -2,
        // so in those cases staying inside the canvas wins over the asked side.
        const bool roomBelow = c.point.y - 22.0f - ConfirmView::PopUpHeight >= ConfirmView::EdgeMargin;
        if (c.above && roomAbove) {
            EXPECT_GT(box.y, c.point.y) << c.name << ": the pop-up rises above the point";
        }
        if (!c.above && roomBelow) {
            EXPECT_LT(box.y + box.height, c.point.y) << c.name << ": the pop-up hangs below the point";
        }
        // Centring is expected only when the point is more than 40 units inside both sides of the
        // box. For x = 30 or 1900 the box was pushed inwards to stay on the canvas, so the check
        // is skipped.
        if (c.point.x > box.x + 40.0f && c.point.x < box.x + box.width - 40.0f) {
            EXPECT_NEAR(box.x + box.width / 2.0f, c.point.x, 0.01f) << c.name << ": centred on the point";
        }
    }
}

// Confirm and a tap beside the pop-up raise their own events; the Japanese question fits.
TEST(ConfirmViewTest, ConfirmsAndCancels) {
    LanguageScope scope("Japanese");
    Fixture fixture;
    auto& confirm = fixture.view->Confirm();
    int confirmed = 0;
    int cancelled = 0;
    auto a = confirm.ConfirmClicked.Subscribe([&] { ++confirmed; });
    auto b = confirm.CancelClicked.Subscribe([&] { ++cancelled; });
    confirm.SetIsNight(true);
    confirm.SetPlacement({900, 360}, true);
    confirm.Show();
    // Gives the pop-up time to appear before its text is measured and its button tapped.
    Advance(fixture.app, 0.4);
    EXPECT_TRUE(confirm.IsShowing());
    EXPECT_EQ(confirm.MessageText().GetText(), TermTable::Instance().Get("Whitmoor/MatchConfirmViewNight"));
    ExpectTextsFit(confirm, "confirm");
    Save(fixture.app, "confirm_night_japanese");
    fixture.app.Tap(confirm.ConfirmButton().WorldCenter());
    // This point lies well to the left of a pop-up placed at x = 900. The tap still counts after
    // the confirming one, so a click does not close the view by itself: whoever listens has to
    // call Hide.
    fixture.app.Tap({200, 200});
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(cancelled, 1);
    confirm.Hide();
    EXPECT_FALSE(confirm.IsShowing());
    a.Dispose();
    b.Dispose();
}

// Timer, status, memo and the local player's own panel.
TEST(MatchPlayerViewTest, ShowsTimerStatusMemoAndOwnIdentity) {
    LanguageScope scope("English");
    Fixture fixture;
    auto& view = *fixture.view;
    auto players = MakePlayers(5);
    view.SetPlayers(players, "p1", Constants::MatchType::Solo);
    auto& own = *view.PlayerViewOf("p1");
    auto& other = *view.PlayerViewOf("p2");

    view.SetTimeLeft(players.at("p2"), 9.97f);
    // 9.97 gives 9, not 10: the timer cuts off the fraction.
    EXPECT_EQ(other.TimerText().GetText(), "9");
    EXPECT_TRUE(other.TimerText().IsActiveSelf());

    // With the last flag set, the name carries the red AI mark as rich text, which GetText returns
    // with its tags. The name changes at once, while the icon is given 0.6 s to go after both
    // flags are cleared.
    view.SetConnectionStatus(players.at("p2"), false, true);
    EXPECT_EQ(other.NameText().GetText(), "Bartholomew <color=red>AI</color>");
    EXPECT_TRUE(other.DisconnectedIcon().IsActiveSelf());
    view.SetConnectionStatus(players.at("p2"), true, false);
    EXPECT_EQ(other.NameText().GetText(), "Bartholomew");
    view.SetConnectionStatus(players.at("p2"), false, false);
    Advance(fixture.app, 0.6);
    EXPECT_FALSE(other.DisconnectedIcon().IsActiveSelf());

    EXPECT_EQ(own.ShownIcon(), "Jack");
    EXPECT_EQ(own.YouAreText().GetText(), "You are: Jack");
    // Another player's identity stays Uncertain until the user sets a memo or ShowIdentities
    // reveals it, even though the entity already holds it.
    EXPECT_EQ(other.ShownIcon(), "Uncertain");
    // The memo starts at Uncertain and steps round, so the fourth click brings it back to where it
    // began.
    const std::vector<std::string> cycle{"Detective", "Jack", "Maniacs", "Uncertain"};
    for (const auto& expected : cycle) {
        // Invoked directly, without a tap, so neither hit testing nor time plays a part.
        other.MemoButton().Clicked.Invoke();
        EXPECT_EQ(other.ShownIcon(), expected);
    }
    EXPECT_EQ(other.CurrentMemo(), Memo::Uncertain);

    view.ShowIdentities(players);
    Advance(fixture.app, 0.1);
    // p3 is the Maniac because there are five players, and also gets the crime tile icon; the
    // Detective p2 does not.
    EXPECT_EQ(view.PlayerViewOf("p3")->ShownIcon(), "Maniacs");
    EXPECT_TRUE(view.PlayerViewOf("p3")->CrimeTileIcon().IsActiveSelf());
    EXPECT_FALSE(view.PlayerViewOf("p2")->CrimeTileIcon().IsActiveSelf());
}

TEST(MatchPlayerViewTest, ReplayShowsIdentitiesAndIgnoresTheMemo) {
    LanguageScope scope("Japanese");
    Fixture fixture;
    auto& view = *fixture.view;
    // With four players there is no Maniac, which leaves p1 as Jack and the local p0 as a
    // Detective.
    const auto players = MakePlayers(4);
    // The type is given twice: once to the view itself and once with the players.
    view.SetMatchType(Constants::MatchType::Replay);
    view.SetPlayers(players, "p0", Constants::MatchType::Replay);
    auto& jack = *view.PlayerViewOf("p1");
    EXPECT_EQ(jack.ShownIcon(), "Jack");
    jack.MemoButton().Clicked.Invoke();
    EXPECT_EQ(jack.ShownIcon(), "Jack") << "the memo does nothing in a replay";
    EXPECT_EQ(view.PlayerViewOf("p0")->YouAreText().GetText(), "あなたは：探偵");

    EXPECT_TRUE(view.TitleButton().IsActiveSelf());
    EXPECT_TRUE(view.ReplayNextButton().IsActiveInHierarchy());
    view.SetReplaySteps(3, 17);
    EXPECT_EQ(view.ReplayStepText().GetText(), "3/17");
    int next = 0;
    auto subscription = view.ReplayNextClicked.Subscribe([&] { ++next; });
    // The second flag belongs to the next button. Switching just that one shows that the tap is
    // refused because of it; the same tap works once both flags are set.
    view.SetReplayButtonsInteractable(true, false);
    fixture.app.Tap(view.ReplayNextButton().WorldCenter());
    EXPECT_EQ(next, 0) << "an unusable step button does nothing";
    view.SetReplayButtonsInteractable(true, true);
    fixture.app.Tap(view.ReplayNextButton().WorldCenter());
    EXPECT_EQ(next, 1);
    ExpectTextsFit(view, "replay");
    Save(fixture.app, "match_view_replay_japanese");
    subscription.Dispose();
}

// No players are needed, as the match type alone decides this. The step button is checked through
// the hierarchy, so it also counts as hidden when a parent is switched off.
TEST(MatchViewTest, OnlyReplaysShowTheStepButtons) {
    Fixture fixture;
    fixture.view->SetMatchType(Constants::MatchType::Solo);
    EXPECT_FALSE(fixture.view->TitleButton().IsActiveSelf());
    EXPECT_FALSE(fixture.view->ReplayPreviousButton().IsActiveInHierarchy());
}

// Caption is static and needs no view. The numbers after the phase are the day, the player count
// and the vote count: 3, 5, 4 gives "(4/5)" in a provisional vote, while the investigation uses
// the day alone.
TEST(PhaseViewTest, CaptionsByPhase) {
    LanguageScope scope("English");
    EXPECT_EQ(PhaseView::Caption(Constants::MatchPhase::Midday, 2, 5, 1), "Investigation DAY2");
    EXPECT_EQ(PhaseView::Caption(Constants::MatchPhase::ProvisionalVote, 3, 5, 4), "Provisional vote (4/5)");
    EXPECT_EQ(PhaseView::Caption(Constants::MatchPhase::FinalVote, 3, 5, 1), "Final vote");
    EXPECT_EQ(PhaseView::Caption(Constants::MatchPhase::Night, 3, 5, 1), "");
    EXPECT_EQ(PhaseView::Caption(Constants::MatchPhase::Result, 3, 5, 1), "");
    // Night and Result have an empty caption on purpose of their own case, whereas a value with no
    // case throws.
    EXPECT_THROW(PhaseView::Caption(static_cast<Constants::MatchPhase>(9), 1, 4, 1),
                 Common::WhitmoorException);
    // Nested in the English scope: it goes first and restores English, then the outer one restores
    // the language from before the test.
    LanguageScope japanese("Japanese");
    EXPECT_EQ(PhaseView::Caption(Constants::MatchPhase::Midday, 1, 4, 1), "捜査 DAY1");
}

// The skip button slides in and out on time; the turn banner leaves after 1.5 s.
TEST(MatchViewTest, SkipButtonAndTurnBannerTimings) {
    LanguageScope scope("English");
    Fixture fixture;
    auto& view = *fixture.view;
    int skipped = 0;
    auto subscription = view.SkipClicked.Subscribe([&] { ++skipped; });
    view.ShowSkipButton(true);
    // The button takes time to slide in, so its place is read after 1.1 s.
    Advance(fixture.app, 1.1);
    EXPECT_NEAR(view.SkipButton().Position().x, MatchView::SkipButtonShownX, 0.01f);
    const auto box = view.SkipButton().Geometry().WorldBounds();
    EXPECT_LE(box.x + box.width, 1920.0f) << "the shown skip button is on screen";
    view.Turn().ShowInvestigationTurn();
    Advance(fixture.app, 0.5);
    ExpectTextsFit(view, "turn banner");
    Save(fixture.app, "skip_and_turn_banner");
    // The banner is still up at this moment, 0.5 s after it was shown, so the tap also proves that
    // it does not block the button under the same view.
    fixture.app.Tap(view.SkipButton().WorldCenter());
    EXPECT_EQ(skipped, 1);
    // With the 0.5 s from before, this makes 2.2 s since the banner was shown.
    Advance(fixture.app, 1.7);
    EXPECT_FALSE(view.Turn().IsActiveSelf());
    view.HideSkipButton();
    Advance(fixture.app, 1.1);
    // Once hidden, the button is both inactive and back at its off-screen place, from where the
    // next showing can slide in.
    EXPECT_FALSE(view.SkipButton().IsActiveSelf());
    EXPECT_NEAR(view.SkipButton().Position().x, MatchView::SkipButtonHiddenX, 0.01f);
    subscription.Dispose();
}

// The newspaper spins in, rests, and drops away; the portraits take their player's colour.
TEST(MatchViewTest, NewspaperAndPortraits) {
    Fixture fixture({1920, 1080});
    auto& view = *fixture.view;
    // Six players, so that both portraits have an owner: Jack is p1 and the Maniac p3, whose seat
    // numbers 1 and 3 pick the colours checked below.
    const auto players = MakePlayers(6);
    view.SetPlayers(players, "p0", Constants::MatchType::Rank);
    view.SetJackPortraitPosition({1100, 500});
    view.SetManiacPortraitPosition({1400, 500});
    view.ShowJackAndManiacImage(players);
    view.ShowNewsPaper();
    Advance(fixture.app, 1.6);
    EXPECT_NEAR(view.NewsPaper().Scale().x, 1.0f, 1e-3);
    // One whole turn and 5 degrees more. The angle is kept as it was animated and not brought back
    // into one turn, so -5 would fail here.
    EXPECT_NEAR(view.NewsPaper().Rotation().z, -365.0f, 1e-2);
    EXPECT_EQ(view.JackPortrait().Color(), WhitmoorColors::GetPlayerColor(1));
    EXPECT_EQ(view.ManiacPortrait().Color(), WhitmoorColors::GetPlayerColor(3));
    EXPECT_NEAR(view.JackPortrait().Opacity(), 1.0f, 1e-4);
    EXPECT_NEAR(view.JackPortrait().WorldCenter().x, 1100.0f, 0.01f);
    Save(fixture.app, "newspaper_and_portraits");
    // 5.2 s after the newspaper was shown it must have gone again.
    Advance(fixture.app, 3.6);
    EXPECT_FALSE(view.NewsPaper().IsActiveSelf());
}

// The result: the player area in the centre with the final votes, then the unveiling.
TEST(MatchViewTest, ResultCentresPlayersAndUnveilsTheMostVoted) {
    LanguageScope scope("Japanese");
    Fixture fixture;
    auto& view = *fixture.view;
    const auto players = MakePlayers(6);
    view.SetPlayers(players, "p0", Constants::MatchType::Rank);
    // Both moves are asked for with no time between them; the later one, to the centre, decides
    // where the area ends up.
    view.MoveRightAllPlayers();
    view.MoveCenterPlayers();
    for (const auto& [id, player] : players) {
        // Everyone votes for p1, and p1 for p2, as nobody votes for themselves; that gives p1 five
        // votes out of six.
        view.FinalVote(player, players.at(id == "p1" ? "p2" : "p1"));
    }
    Advance(fixture.app, 1.2);
    const auto area = view.PlayerArea().Geometry().WorldBounds();
    // 960 is the middle of the 1920-wide canvas.
    EXPECT_NEAR(area.x + area.width / 2.0f, 960.0f, 1.0f);
    EXPECT_EQ(view.PlayerViewOf("p1")->VoterCount(), 5u);
    Save(fixture.app, "result_players_centred");

    view.MoveLeftPlayers();
    // The view is told whom to unveil and does not count votes for it; p1 is the most voted here
    // and also Jack, hence the name on the card.
    view.UnveilIdentity(players.at("p1"));
    // 6.9 s in all, a moment at which the card is turned and still up; 1.5 s later the whole
    // unveiling has to be gone.
    Advance(fixture.app, 0.3 + 1.0 + 1.0 + 0.5 + 4.1);
    EXPECT_EQ(view.Unveil().Card().IdentityNameText().GetText(), "ジャック");
    ExpectTextsFit(view, "unveil");
    Save(fixture.app, "result_unveil_japanese");
    Advance(fixture.app, 1.5);
    EXPECT_FALSE(view.Unveil().IsActiveSelf());
}

}  // namespace
}  // namespace Whitmoor::Scripts::Match::UI
