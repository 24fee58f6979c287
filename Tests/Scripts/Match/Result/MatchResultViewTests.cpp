// The heads-up views first: their headers name the shared Common namespace in a way that the
// match rules' own Common namespace, once declared, would capture.
#include "Scripts/Match/Result/MatchResultDetailView.h"
#include "Scripts/Match/Result/MatchResultPlayerCell.h"
#include "Scripts/Match/Result/MatchResultView.h"
#include "Scripts/Match/Result/RankUpView.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>

#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/Slider.h"
#include "Platform/Engine/UI/Text.h"
#include "Platform/Localization/TermTable.h"
#include "Scripts/Common/Shell/WhitmoorColors.h"
#include "Scripts/Common/WhitmoorException.h"
#include "Tests/Scripts/Match/Result/MatchResultTestSupport.h"

namespace Whitmoor::Scripts::Match::Result {
namespace {

using Platform::Engine::Color;
using Platform::Engine::Testing::HeadlessApp;
using Scripts::Common::Shell::WhitmoorColors;
using Testing::Advance;
using Testing::EndedMatch;
using Testing::Save;

// Looks the text up in the current language, so expectations follow the term table instead of
// repeating its wording.
std::string Term(const char* key) {
    return Platform::Localization::TermTable::Instance().Get(key);
}

// Hosts the result view alone, without a controller or messages, so tests hand records straight to
// ShowResult. The size is that of the screen in pixels. Frames are stepped without drawing, which
// keeps the long animations cheap.
struct Fixture {
    explicit Fixture(glm::ivec2 size = {1280, 720}) : app(size) {
        app.App().SetDrawFrames(false);
        app.App().SetBackgroundColor(Color::FromBytes(38, 52, 60));
        view = &app.Root().AddChild<MatchResultView>();
        app.Frames();
    }
    // Plays the result to its end (the rank-up dialog when there is one).
    void Show(const Entities::MatchEntity& match, const std::string& myId, bool isReplay = false) {
        // Twelve seconds at 30 steps a second are about 360 steps. With a rank-up the view waits
        // at the dialog, however long the clock runs, until its button is pressed.
        view->ShowResult(match, myId, isReplay);
        Advance(app, 12.0);
    }
    HeadlessApp app;
    MatchResultView* view = nullptr;
};

// title is a term key and not the text itself. blue is the expected background, and it follows the
// winning side: in the table it is true exactly where jackWon is false, whichever seat looks on.
struct SideCase {
    const char* name;
    const char* myId;  // p0 detective, p1 Jack, p3 the Maniac
    bool jackWon;
    const char* title;
    bool blue;
};

class MatchResultSides : public ::testing::TestWithParam<SideCase> {};

TEST_P(MatchResultSides, TitleBackgroundBloodAndIconFollowTheLocalSide) {
    const auto& param = GetParam();
    Fixture fixture;
    // Five players, because the helper seats the Maniac at p3 from five players upwards.
    fixture.Show(EndedMatch("Solo", 5, param.jackWon), param.myId);
    auto& view = *fixture.view;
    EXPECT_EQ(view.TitleText().GetText(), Term(param.title));
    // The shadow is a text of its own and has to be set together with the title.
    EXPECT_EQ(view.TitleShadow().GetText(), view.TitleText().GetText());
    EXPECT_EQ(view.Background().Color(),
              param.blue ? WhitmoorColors::ResultBGBlue80() : WhitmoorColors::ResultBGRed80());
    EXPECT_EQ(view.BloodOverlay().IsActiveSelf(), !param.blue);
    if (!param.blue) {
        EXPECT_FALSE(view.BloodOverlay().Sprite().IsEmpty()) << "the blood picture is packaged";
    }
    // The Maniac counts as Jack's side here and gets the same icon.
    const bool detective = std::string(param.myId) == "p0";
    EXPECT_NE(view.SideIcon().Sprite().name.find(detective ? "side_detective" : "side_jack"),
              std::string::npos)
        << view.SideIcon().Sprite().name;
    // The local side wins when exactly one of the two holds: a detective without a Jack victory,
    // or Jack's side with one. For p3 with jackWon set, false != true gives a win.
    const bool won = detective != param.jackWon;
    // The title colour follows the local player's own success, unlike the background. A winning
    // Jack therefore has the winner's colour on red.
    EXPECT_EQ(view.TitleText().Color(),
              won ? WhitmoorColors::TwilightOrange3() : WhitmoorColors::MidnightBlue9());
    // The icon slides and scales in; offset 0 and scale 1 are its resting values.
    EXPECT_EQ(view.SideIcon().Position().y, 0.0f) << "the icon has moved into place";
    EXPECT_EQ(view.SideIcon().Scale().x, 1.0f);
    EXPECT_FALSE(view.AgainButton().IsActiveSelf()) << "a solo match cannot be played again from here";
}

// The Maniac rows expect Jack's titles, since there is no title of the Maniac's own.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatchResultSides,
    ::testing::Values(SideCase{"DetectiveWon", "p0", false, "Whitmoor/MatchResultDetectiveVictory", true},
                      SideCase{"DetectiveLost", "p0", true, "Whitmoor/MatchResultDetectiveDefeat", false},
                      SideCase{"JackWon", "p1", true, "Whitmoor/MatchResultJackVictory", false},
                      SideCase{"JackLost", "p1", false, "Whitmoor/MatchResultJackDefeat", true},
                      SideCase{"ManiacWon", "p3", true, "Whitmoor/MatchResultJackVictory", false},
                      SideCase{"ManiacLost", "p3", false, "Whitmoor/MatchResultJackDefeat", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MatchResultViewTest, RefusesCorruptRecords) {
    Fixture fixture;
    // Replay is not a type for a record: a replayed match keeps its original type and is marked by
    // the isReplay argument.
    auto match = EndedMatch("Replay", 4);
    try {
        fixture.view->ShowResult(match, "p0", false);
        ADD_FAILURE() << "a replay record has no result screen of its own";
    } catch (const Scripts::Common::WhitmoorException& error) {
        EXPECT_EQ(std::string(error.what()), "Invalid match.Type: Replay");
    }
    match = EndedMatch("Solo", 4);
    // The bad identity sits at p2 while p0 looks on, so the view has to check each seat and not
    // just the local one.
    match.Players.at("p2").Identity = "Butler";
    EXPECT_THROW(fixture.view->ShowResult(match, "p0", false), Scripts::Common::WhitmoorException);

    // A rank record the backend gave no ranks shows none; a rank id outside the ladder is corrupt.
    match = EndedMatch("Rank", 4);
    for (auto& [id, player] : match.Players) {
        player.PreviousRankId = player.UpdatedRankId = player.NextRankId = player.AfterNextRankId = "";
    }
    // The same view is used after two refusals, so a refused record must not keep the next one
    // from being shown.
    fixture.Show(match, "p0");
    EXPECT_TRUE(fixture.view->CurrentRankImage().Sprite().IsEmpty());
    EXPECT_EQ(fixture.view->Cells().size(), 4u);
    // The other three seats still have no rank, so this id alone causes the refusal.
    match.Players.at("p0").NextRankId = "99";
    EXPECT_THROW(fixture.view->ShowResult(match, "p0", false), Scripts::Common::WhitmoorException);
}

// The heads-up panels under the result fade out with its showing and back with its hiding; the
// hide button takes the background and blood with the inner view, the show button brings them back.
TEST(MatchResultViewTest, CoversThePanelsUnderItAndHideRevealsTheBoard) {
    Fixture fixture;
    auto& panels = fixture.app.Root().AddChild<Platform::Engine::Node>("Panels");
    // Cover hands the view a node that it fades out while it shows and fades back in when it
    // hides.
    fixture.view->Cover(panels);
    fixture.Show(EndedMatch("Rank", 4, true), "p0");
    EXPECT_FLOAT_EQ(panels.Opacity(), 0.0f);
    // The blood has to be on screen first, or the opacity checks on it further down would prove
    // nothing.
    ASSERT_TRUE(fixture.view->BloodOverlay().IsActiveSelf()) << "a lost detective sees blood";

    fixture.view->HideButton().Clicked.Invoke();
    Advance(fixture.app, 1.0);
    EXPECT_FALSE(fixture.view->Inner().IsActiveSelf());
    EXPECT_FLOAT_EQ(fixture.view->Background().Opacity(), 0.0f);
    EXPECT_FLOAT_EQ(fixture.view->BloodOverlay().Opacity(), 0.0f);
    EXPECT_TRUE(fixture.view->ShowButton().IsActiveSelf());
    // The hide button clears the view of the board but leaves the covered panels faded. They come
    // back with Hide, which closes the whole view.
    EXPECT_FLOAT_EQ(panels.Opacity(), 0.0f) << "hiding the inner view shows the board, not the panels";

    fixture.view->ShowButton().Clicked.Invoke();
    Advance(fixture.app, 1.0);
    EXPECT_TRUE(fixture.view->Inner().IsActiveSelf());
    // The three are of different node types, so the list names the common base pointer; the
    // compiler could not deduce one.
    for (auto* node : std::initializer_list<Platform::Engine::Node*>{
             &fixture.view->Inner(), &fixture.view->Background(), &fixture.view->BloodOverlay()}) {
        EXPECT_FLOAT_EQ(node->Opacity(), 1.0f) << node->Name();
    }

    // Hidden with the background faded, a new result starts from a full background again.
    fixture.view->HideButton().Clicked.Invoke();
    Advance(fixture.app, 1.0);
    // The hide button has left the background at opacity 0. Showing another result without
    // pressing the show button must set it back to 1.
    fixture.Show(EndedMatch("Rank", 4), "p0");
    EXPECT_FLOAT_EQ(fixture.view->Background().Opacity(), 1.0f);

    fixture.view->Hide();
    Advance(fixture.app, 1.0);
    EXPECT_FALSE(fixture.view->IsActiveSelf());
    EXPECT_FLOAT_EQ(panels.Opacity(), 1.0f);
}

// Without a room screen to go back to, a room result offers no again button; a rank one still does.
TEST(MatchResultViewTest, TheAgainButtonOfARoomNeedsARoomToGoBackTo) {
    // again is the expected outcome of the other three fields.
    struct Case {
        const char* type;
        bool roomAvailable;
        bool isReplay;
        bool again;
    };
    // A room result needs an available room and must not be a replay. The rank row has no room
    // available and still gets its button.
    for (const auto& c : {Case{"Room", true, false, true}, Case{"Room", false, false, false},
                          Case{"Room", true, true, false}, Case{"Rank", false, false, true}}) {
        // A new view for each case, so neither the room setting nor the button layout of the last
        // one carries over.
        Fixture fixture;
        // Set before the result is shown, so that the setting is in place when the view decides on
        // the button.
        fixture.view->SetRoomAgainAvailable(c.roomAvailable);
        fixture.Show(EndedMatch(c.type, 4), "p0", c.isReplay);
        auto& view = *fixture.view;
        EXPECT_EQ(view.AgainButton().IsActiveSelf(), c.again)
            << c.type << " room " << c.roomAvailable << " replay " << c.isReplay;
        // The row stays centred on the screen, with no gap where the again button would be.
        const float title = view.TitleButton().WorldCenter().x;
        const float share = view.ShareButton().WorldCenter().x;
        // The view is laid out 1920 units wide whatever the screen size, so the middle is 960 even
        // on this 1280-pixel screen.
        EXPECT_NEAR((title + share) / 2.0f, 960.0f, 0.5f) << c.type << " " << c.again;
        if (c.again) {
            EXPECT_NEAR(view.AgainButton().WorldCenter().x, 960.0f, 0.5f);
        } else {
            // share - title runs from centre to centre. Taking off one button width leaves the
            // space between the facing edges, as long as both buttons are equally wide.
            const float gap = (share - title) - view.TitleButton().Size().x;
            EXPECT_LT(gap, 100.0f) << "a hole in the row where the again button was";
        }
    }
}

// Rank 80 -> 120 with the next rank at 100: the gauge stops at the border, the dialog shows, and
// its button carries the gauge on into the next rank.
TEST(MatchResultViewTest, ARankUpStopsTheGaugeAtTheBorderAndContinuesAfterTheButton) {
    Fixture fixture({1920, 1080});
    auto match = EndedMatch("Rank", 4);
    // A reference into the record, so the changes below reach the match before it is shown.
    auto& me = match.Players.at("p0");
    me.PreviousRankPoint = 80;
    me.UpdatedRankPoint = 120;
    me.NextBorderRankPoint = 100;
    me.IsRankUp = true;
    me.UpdatedRankId = "5";
    // The total is 30 although the points rise by 120 - 80 = 40. The two differ, so the texts
    // below tell which value they come from.
    ASSERT_EQ(me.ResultDetail->GetResultTotal(), 30);
    fixture.Show(match, "p0");
    auto& view = *fixture.view;
    // The gauge has run from 80 to the border at 100, so the difference shows 20 so far.
    EXPECT_EQ(view.DiffText().GetText(), "+20RP");
    EXPECT_EQ(view.TotalText().GetText(), "100/100");
    EXPECT_EQ(view.RankSlider().Value(), 100.0f);
    EXPECT_TRUE(view.RankUp().IsActiveSelf());
    // The name belongs to the new rank, id 5. The old one, id 4, is BRONZE 2.
    EXPECT_EQ(view.RankUp().RankName().GetText(), "BRONZE 1");
    EXPECT_TRUE(view.Cells().empty()) << "the list waits for the button";
    Save(fixture.app, "rank_up_dialog_1920");

    view.RankUp().Button().Clicked.Invoke();
    // The button resumes the sequence: the gauge runs on, then the cells and the buttons appear.
    // Eight seconds are enough for this part.
    Advance(fixture.app, 8.0);
    // The final text comes from the result's total of 30 and not from the 40 points between the
    // old and new values.
    EXPECT_EQ(view.DiffText().GetText(), "+30RP") << "the difference runs on to the total";
    EXPECT_EQ(view.TotalText().GetText(), "120/200");
    // Past the border the gauge runs from the old border at 100 to the one after it at 200, so 120
    // stands a fifth of the way along.
    EXPECT_EQ(view.RankSlider().MinValue(), 100.0f);
    EXPECT_EQ(view.RankSlider().Value(), 120.0f);
    EXPECT_FALSE(view.RankUp().IsActiveSelf());
    EXPECT_EQ(view.Cells().size(), 4u);
    EXPECT_EQ(view.ButtonArea().Opacity(), 1.0f);
    Save(fixture.app, "rank_win_after_rank_up_1920");
}

TEST(MatchResultViewTest, PointsCarryTheirOwnSign) {
    // Zero is written with a plus sign. A negative number brings its own sign and must not get a
    // second one.
    const std::map<int, std::string> expected{{-15, "-15RP"}, {0, "+0RP"}, {7, "+7RP"}};
    for (const auto& [total, text] : expected) {
        Fixture fixture;
        auto match = EndedMatch("Rank", 4);
        // The detail is cleared on the next line, so entry cost and vote points are gone and
        // ResultPoint alone makes the total.
        auto& me = match.Players.at("p0");
        *me.ResultDetail = {};
        me.ResultDetail->ResultPoint = total;
        // The helper starts at 60, so the cases end at 45, 60 and 67. All lie between the borders
        // 0 and 100, so no rank-up interrupts the showing.
        me.UpdatedRankPoint = me.PreviousRankPoint + total;
        fixture.Show(match, "p0");
        EXPECT_EQ(fixture.view->DiffText().GetText(), text);
        ASSERT_FALSE(fixture.view->Cells().empty());
        // The first cell belongs to the local player and has to agree with the large difference
        // text.
        EXPECT_EQ(fixture.view->Cells()[0]->PointText().GetText(), text);
    }
}

TEST(MatchResultViewTest, CellsFadeInByRowAndOrdersTwoAndThreeAreClear) {
    Fixture fixture;
    const auto match = EndedMatch("Room", 5);
    // Calls ShowResult directly, because Fixture::Show would run the animation to its end before
    // any start time could be taken.
    fixture.view->ShowResult(match, "p0", false);
    // The first time each cell shows at all, in hundredths of a second.
    std::map<std::size_t, double> started;
    // Twelve seconds in steps of a hundredth, fine enough to tell starts a tenth of a second
    // apart.
    for (double t = 0.0; t < 12.0; t += 0.01) {
        fixture.app.App().Step(0.01);
        for (std::size_t i = 0; i < fixture.view->Cells().size(); ++i) {
            // The first time is kept. Without the contains check each later step would overwrite
            // it, and the cells would all end with the same time.
            if (fixture.view->Cells()[i]->Opacity() > 0.0f && !started.contains(i)) {
                started[i] = t;
            }
        }
    }
    // Asserted before the lookups, because operator[] on a map would quietly add a missing cell
    // with time 0.
    ASSERT_EQ(started.size(), 5u);
    const double first = started[0];
    // The tolerance is one and a half steps, so a start may fall one step off but not a whole
    // tenth. Cells 0, 1 and 3 start together, cell 2 a tenth later and cell 4 two tenths later.
    EXPECT_NEAR(started[1] - first, 0.0, 0.015);
    EXPECT_NEAR(started[3] - first, 0.0, 0.015);
    EXPECT_NEAR(started[2] - first, 0.1, 0.015);
    EXPECT_NEAR(started[4] - first, 0.2, 0.015);

    for (auto* cell : fixture.view->Cells()) {
        // The order is looked up by player id, so the check does not assume that cells are listed
        // in turn order.
        const int order = match.Players.at(cell->PlayerId()).Order;
        const auto expected = order == 2 || order == 3 ? Color::Clear() : WhitmoorColors::ResultBGBlue70();
        EXPECT_EQ(cell->Background().Color(), expected) << "order " << order;
        EXPECT_TRUE(cell->DetailButton().IsActiveSelf());
        EXPECT_FALSE(cell->RankImage().IsActiveSelf()) << "a room match changes no rank";
    }
    // SetRoomAgainAvailable is not called here, so a new view takes the room as available.
    EXPECT_TRUE(fixture.view->AgainButton().IsActiveSelf());
}

TEST(MatchResultViewTest, TheDetailShowsTheSeatsBreakdown) {
    Fixture fixture({1920, 1080});
    const auto match = EndedMatch("Rank", 6);
    fixture.Show(match, "p0");
    auto& view = *fixture.view;
    // The second cell is p1, who is Jack in the helper's seating.
    fixture.view->Cells()[1]->DetailButton().Clicked.Invoke();
    Advance(fixture.app, 0.5);
    auto& detail = view.DetailView();
    ASSERT_TRUE(detail.IsActiveSelf());
    EXPECT_EQ(detail.NameText().GetText(), match.Players.at("p1").PlayerName);
    // The entry line names the rank the player entered with, id 4, beside the cost of 10 points.
    EXPECT_EQ(detail.LineText(MatchResultDetailView::Entry).GetText(),
              Term("Whitmoor/MatchResultDetailEntryCost") + " : BRONZE 2");
    EXPECT_EQ(detail.LineNumber(MatchResultDetailView::Entry).GetText(), "-10");
    // The helper gives each seat that is not a detective 3 votes.
    EXPECT_EQ(detail.LineText(MatchResultDetailView::Votes).GetText(),
              Term("Whitmoor/MatchResultDetailVote") + " : 3");
    EXPECT_FALSE(detail.LineNode(MatchResultDetailView::YourVote).IsActiveSelf())
        << "Jack has no vote to judge";
    UI::Testing::ExpectTextsFit(detail, "detail");
    Save(fixture.app, "rank_detail_jack_1920");

    detail.CloseButton().Clicked.Invoke();
    Advance(fixture.app, 0.5);
    EXPECT_FALSE(detail.IsActiveSelf());
    // The view's own button opens the same panel for the local player. After Jack's breakdown the
    // vote line has to come back, so the panel must set each line anew for every seat.
    view.DetailButton().Clicked.Invoke();
    Advance(fixture.app, 0.5);
    // p0 is a detective in a match the detectives won, which the helper records as a correct vote.
    EXPECT_EQ(
        detail.LineText(MatchResultDetailView::YourVote).GetText(),
        Term("Whitmoor/MatchResultDetailYourVote") + " : " + Term("Whitmoor/MatchResultDetailVoteCorrect"));
    EXPECT_TRUE(detail.LineNode(MatchResultDetailView::YourVote).IsActiveSelf());
}

// name is used for the test and for the screenshot file, so it must be unique and may hold just
// letters, digits and underscores.
struct ScreenCase {
    const char* name;
    const char* type;
    int players;
    const char* myId;
    bool jackWon;
    const char* language;
    glm::ivec2 size;
};

class MatchResultScreens : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(MatchResultScreens, FitsItsTexts) {
    const auto& param = GetParam();
    // Created before the fixture, so the view's texts are built in this language, and destroyed
    // after it, because locals go in reverse order.
    UI::Testing::LanguageScope language(param.language);
    Fixture fixture(param.size);
    fixture.Show(EndedMatch(param.type, param.players, param.jackWon), param.myId);
    // Measures the texts on the settled screen, where the final numbers, names and titles are in
    // place.
    UI::Testing::ExpectTextsFit(*fixture.view, param.name);
    Save(fixture.app, std::string("result_") + param.name);
}

// The four cases mix both languages, both screen sizes, both outcomes and four to six players, so
// that long titles and full lists are tried without testing every combination.
INSTANTIATE_TEST_SUITE_P(
    Screens, MatchResultScreens,
    ::testing::Values(ScreenCase{"rank_win_1920", "Rank", 6, "p0", false, "English", {1920, 1080}},
                      ScreenCase{"rank_loss_jp_1280", "Rank", 5, "p1", false, "Japanese", {1280, 720}},
                      ScreenCase{"solo_win_1280", "Solo", 4, "p1", true, "English", {1280, 720}},
                      ScreenCase{"room_loss_jp_1920", "Room", 6, "p0", true, "Japanese", {1920, 1080}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Whitmoor::Scripts::Match::Result
