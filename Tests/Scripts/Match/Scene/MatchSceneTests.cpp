/*
 * Runs the match scene without a window, on simulated time, and checks what a player would see and
 * be allowed to do: solo matches, waiting tokens, the night pause, tile picking, the turn banner,
 * the leave question, autoplay and replay. The tests build a MatchSceneClient, hand the controller
 * its match data through Load, then step frames with Run or RunUntil while tapping or pressing
 * keys. Checks read the controller, its view model, the views' canvas rectangles and the result
 * messages the client collects. Load must come first, because it sets the controller the other
 * calls go through. Times are clock seconds advanced in 0.05 s frames, so a limit of 2400 s is not
 * real waiting.
 */
#include "Tests/Scripts/Match/Scene/MatchSceneTestSupport.h"

#include "Scripts/Match/Result/MatchResultView.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Engine/Board/BoardTile.h"
#include "Platform/Engine/Board/BoardView.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Localization/TermTable.h"
#include "Scripts/Common/UI/PopUpCanvas.h"
#include "Scripts/Match/Common/Constants.h"
#include "Scripts/Match/Models/ReplayMatchModel.h"
#include "Scripts/Match/UI/MatchPlayerView.h"
#include "Scripts/Match/UI/PhaseCutInView.h"
#include "Scripts/Match/UI/PhaseView.h"
#include "Scripts/Match/UI/TurnView.h"
#include "Tests/Scripts/Match/Models/MatchScript.h"

namespace Whitmoor::Tests {
namespace {

using MatchSceneTesting::MatchSceneClient;
using Scripts::Match::Entities::MatchEntity;
using Scripts::Title::Common::Rules;

// Every vote button stands above the head of its token as the camera shows it, on the screen and
// clear of the player panels.
void ExpectVoteButtonsClearOfTheirTokens(MatchSceneClient& client) {
    // The bounds and the projected heads are compared directly, so both are in canvas coordinates.
    // Y grows upwards there: a rectangle's y is its lower edge, and y plus height its upper one.
    auto& view = client.controller->View();
    const auto panels = view.PlayerArea().Geometry().WorldBounds();
    for (const auto& [id, player] : client.Latest().Players) {
        auto* token = client.controller->TokenObject(id);
        // A failed ASSERT here leaves this helper, not the test that called it. It still keeps a
        // null token from being dereferenced on the next step.
        ASSERT_NE(token, nullptr) << id;
        const auto head = client.controller->Board().WorldToCanvas(
            token->Anchor(Platform::Engine::Board::TokenAnchor::Top));
        ASSERT_TRUE(head) << id;
        const auto button = view.VoteViewOf(id)->Geometry().WorldBounds();
        // Comparing the button's lower edge with the projected top of the token means no part of
        // the button reaches down over the figure.
        EXPECT_GT(button.y, head->y) << id << "'s vote button covers its token";
        EXPECT_LE(button.y + button.height, 1080.0f) << id;
        EXPECT_GE(button.x, panels.x + panels.width) << id << "'s vote button covers the player panels";
    }
}

// One player count and map to run. Name ends up in the test's name and in the screenshot file
// names, so it must be unique within its suite and hold nothing but letters, digits or
// underscores.
struct SoloCase {
    const char* Name;
    int NumPlayers;
    Rules::MapType Map;
};

class SoloMatchScene : public ::testing::TestWithParam<SoloCase> {};

// The local player (always a detective in a solo match) plays a whole match through taps; the
// computer players, Jack among them, take the other seats by themselves through the client-status
// loop; the result is shown.
TEST_P(SoloMatchScene, LocalDetectivePlaysToTheResultThroughTaps) {
    const auto& c = GetParam();
    MatchSceneClient client;
    client.Load([&](auto& controller) { controller.SetSoloMatchEssentialData(c.NumPlayers, "Easy", c.Map); });
    // The ASSERTs inside Load return from Load alone. Without this check the test would go on and
    // dereference a null controller.
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(client.MyIdentity(), "Detective");
    auto* controller = client.controller;
    EXPECT_EQ(controller->GetMatchType(), Scripts::Common::Constants::MatchType::Solo);
    EXPECT_EQ(controller->NumPlayers(), c.NumPlayers);
    EXPECT_EQ(controller->Difficulty(), "Easy");

    // The match-found screen holds the board back for 9 s.
    const double loaded = client.Now();
    // Stops just short of the 9 s limit to prove the board is still empty, then allows one more
    // second for it to appear. Load has already run two 0.05 s frames before the time was noted,
    // which the 0.15 s tolerance further down covers.
    client.Run(8.8);
    EXPECT_TRUE(controller->TileObjects().empty()) << "no board before the match-found screen's 9 s";
    ASSERT_TRUE(client.RunUntil([&] { return !controller->TileObjects().empty(); }, 1.0));
    const double built = client.Now();
    EXPECT_NEAR(built - loaded, 9.0, 0.15);

    // Tiles fall one after another, 0.2 s apart, each for 1 s.
    const auto& tiles = controller->TileObjects();
    // Two tiles per player: 8, 10 or 12 for the three cases.
    ASSERT_EQ(tiles.size(), static_cast<std::size_t>(c.NumPlayers * 2));
    // At 1.25 s the first tile has finished its 1 s fall. With four players the last of 8 tiles
    // starts at 7 x 0.2 = 1.4 s, so it must still hang at its starting height; larger boards start
    // theirs later still.
    client.Run(1.25);
    EXPECT_NEAR(tiles[0]->Board()->Position().y, 0.0f, 0.05f) << "the first tile has landed";
    EXPECT_GT(tiles.back()->Board()->Position().y, 14.9f)
        << "the last tile starts falling only at 0.2 s per tile";
    client.App().SetDrawFrames(true);
    client.Shot(std::string("build-up-") + c.Name);
    client.App().SetDrawFrames(false);

    // Counts the placements made by the local seat, while progress below counts those of every
    // seat as the view model reports them.
    int midday = 0;
    bool doublePressed = false;
    bool shotNight = false;
    bool shotVote = false;
    int progress = 0;
    // A placement is followed by the next one, or by the night when it was the day's last.
    auto counted =
        client.ViewModel().MatchForProgressMidday.Subscribe([&](const MatchEntity&) { ++progress; });
    auto nightFell = client.ViewModel().MatchForStartNight.Subscribe([&](const MatchEntity&) { ++progress; });
    const auto& myId = client.ViewModel().GetMyId();
    // The condition is also the player: RunUntil calls it before each frame, and it makes at most
    // one move or vote per call. It turns true once a result message has arrived; every other path
    // returns false so that the clock keeps running.
    const bool played = client.RunUntil(
        [&] {
            if (!client.results.empty()) {
                return true;
            }
            // Takes a copy, not a reference, because the taps below step frames and the match may
            // move on while this pass still relies on the state it decided by.
            const auto match = client.Latest();
            // Waits for CanAIAct as well as the phase, so the picture is taken when the controller
            // lets the seats act and not at the moment the record changes.
            if (match.Phase == "Night" && !shotNight && controller->CanAIAct()) {
                shotNight = true;
                client.App().SetDrawFrames(true);
                client.Shot(std::string("night-detective-") + c.Name);
                client.App().SetDrawFrames(false);
            }
            if (!controller->CanPlayerAct()) {
                return false;
            }
            if (match.Phase == "Midday" && match.TurnPlayerId == myId) {
                // The tile has to be one the camera shows, since TapTile gives up on a tile
                // without a canvas point. TapTile also runs 0.4 s more, so the pop-up has faded in
                // before the confirm button is pressed.
                const auto tile = client.CentralTile(client.ViewModel().FindMovableTiles());
                EXPECT_TRUE(client.TapTile(tile)) << "a free tile on the local turn opens the pop-up";
                if (!doublePressed) {
                    // Two quick confirm presses make one move.
                    doublePressed = true;
                    // Read before the first press, because each Tap also steps a frame in which
                    // the move may already arrive.
                    const int before = progress;
                    // Kept so that both presses hit the same spot, whatever the pop-up does after
                    // the first. They come one 0.05 s frame apart, well inside the second in which
                    // a repeat is dropped.
                    const auto point = client.ConfirmPoint();
                    client.Tap(point);
                    client.Tap(point);
                    EXPECT_FALSE(controller->CanPlayerAct()) << "the first press was taken";
                    EXPECT_TRUE(client.RunUntil([&] { return progress > before; }, 5.0))
                        << "the move never arrived; confirm at " << point.x << "," << point.y;
                    EXPECT_EQ(progress - before, 1) << "the second press within a second is dropped";
                } else {
                    client.Tap(client.ConfirmPoint());
                }
                ++midday;
            } else if (match.Phase == "FinalVote") {
                // The picture and the layout check are needed once, but the vote below is tried on
                // each pass in which the player may act.
                if (!shotVote) {
                    shotVote = true;
                    client.App().SetDrawFrames(true);
                    client.Shot(std::string("final-vote-") + c.Name);
                    client.App().SetDrawFrames(false);
                    ExpectVoteButtonsClearOfTheirTokens(client);
                }
                // Jack's seat is read from the match record, so the local vote is right by
                // construction. The checks on VotedId and Winner at the end depend on this.
                client.Tap(client.VotePoint(match.FindJackPlayerId()));
                client.Run(0.2);
            }
            return false;
        },
        2400.0);
    counted.Dispose();
    nightFell.Dispose();
    ASSERT_TRUE(played) << "the match never reached its result; stuck in " << client.Latest().Phase << " day "
                        << client.Latest().Day;
    // The message can arrive before the result view has finished coming up, so it gets 3 s before
    // the picture and the opacity checks.
    client.Run(3.0);
    client.App().SetDrawFrames(true);
    client.Shot(std::string("result-") + c.Name);

    // The result covers the heads-up panels; its hide button reveals the board, never the panels.
    auto* scene = client.App().Scenes().Current();
    auto* hud = scene->FindAs<Scripts::Match::UI::MatchView>("MatchView");
    auto* resultView = scene->FindAs<Scripts::Match::Result::MatchResultView>("MatchResultView");
    ASSERT_TRUE(hud != nullptr && resultView != nullptr);
    EXPECT_FLOAT_EQ(hud->EffectiveOpacity(), 0.0f) << "the panels would print their names behind the rows";
    client.App().SetDrawFrames(false);
    // Raises the click directly instead of tapping, so this part checks what the button does and
    // not where it stands.
    resultView->HideButton().Clicked.Invoke();
    client.Run(1.0);
    EXPECT_FALSE(resultView->Inner().IsActiveSelf());
    EXPECT_FLOAT_EQ(resultView->Background().EffectiveOpacity(), 0.0f) << "the board stays dimmed";
    EXPECT_FLOAT_EQ(hud->EffectiveOpacity(), 0.0f);
    client.App().SetDrawFrames(true);
    client.Shot(std::string("result-hidden-") + c.Name);
    client.App().SetDrawFrames(false);
    resultView->ShowButton().Clicked.Invoke();
    client.Run(1.0);
    EXPECT_FLOAT_EQ(resultView->Background().EffectiveOpacity(), 1.0f);
    EXPECT_FLOAT_EQ(resultView->Inner().EffectiveOpacity(), 1.0f);
    // Hiding the whole result differs from its hide button: the button leaves the panels at
    // opacity 0, while this must bring them back to 1.
    resultView->Hide();
    client.Run(1.0);
    EXPECT_FLOAT_EQ(hud->EffectiveOpacity(), 1.0f) << "the panels come back with the result gone";

    // Checked after the hiding and showing above, so none of that may have sent a second result
    // message.
    ASSERT_EQ(client.results.size(), 1u);
    const auto& result = client.results.front();
    EXPECT_FALSE(result.IsReplay);
    EXPECT_EQ(result.MyId, "me");
    EXPECT_EQ(result.MatchEntity.Phase, "Result");
    EXPECT_GE(midday, 2) << "the local player placed a token on each day";
    EXPECT_GE(result.MatchEntity.InvestigationHistories.size(), 2u);
    // An ASSERT, because the at() on the next line would throw if the local vote were missing.
    ASSERT_TRUE(result.MatchEntity.FinalVotes.contains("me")) << "the final vote went in through its button";
    EXPECT_EQ(result.MatchEntity.FinalVotes.at("me").VotedId, result.MatchEntity.FindJackPlayerId());
    EXPECT_EQ(result.MatchEntity.Winner, "Detective") << "the local detective found Jack";
    // The test never disposes the controller itself, so this must have happened on the way to the
    // result.
    EXPECT_TRUE(controller->IsDisposed());
}

// The six-player case runs on Map6B here; the waiting-token suite uses Map6C and the tap test
// Map6A, so the larger boards are spread over the tests.
INSTANTIATE_TEST_SUITE_P(Players, SoloMatchScene,
                         ::testing::Values(SoloCase{"Four", 4, Rules::MapType::Map4A},
                                           SoloCase{"Five", 5, Rules::MapType::Map5A},
                                           SoloCase{"Six", 6, Rules::MapType::Map6B}),
                         [](const auto& info) { return std::string(info.param.Name); });

class WaitingTokensScene : public ::testing::TestWithParam<SoloCase> {};

// When the first turn begins every seat's token still waits beside the board: the whole of each
// figure shows inside the window, clear of every player panel (where it slides out to for its
// turn) and of the phase caption.
TEST_P(WaitingTokensScene, EveryWaitingTokenShowsWholeClearOfTheHeadsUpViews) {
    const auto& c = GetParam();
    MatchSceneClient client;
    client.Load([&](auto& controller) { controller.SetSoloMatchEssentialData(c.NumPlayers, "Easy", c.Map); });
    ASSERT_FALSE(HasFatalFailure());
    auto* controller = client.controller;
    // Either seat kind may have the first turn, so the wait ends as soon as a human or a computer
    // player may act.
    ASSERT_TRUE(client.RunUntil([&] { return controller->CanPlayerAct() || controller->CanAIAct(); }, 30.0));
    client.App().SetDrawFrames(true);
    client.Shot(std::string("waiting-tokens-") + c.Name);
    client.App().SetDrawFrames(false);

    using Platform::Engine::Rect;
    const Rect window = controller->Board().CanvasRect();
    // Each rectangle is paired with the words that name it in a failure message. The phase caption
    // comes first, then one panel per player.
    std::vector<std::pair<std::string, Rect>> covered{
        {"the phase caption", controller->View().Phase().Geometry().WorldBounds()}};
    for (const auto* view : controller->View().PlayerViews()) {
        covered.emplace_back("the panel of " + view->PlayerId(), view->Geometry().WorldBounds());
    }
    // The caption plus one panel for each player, so 5 entries for four players. Without this a
    // missing panel would simply not be compared, and the test would pass.
    ASSERT_EQ(covered.size(), static_cast<std::size_t>(c.NumPlayers) + 1);
    // The comparisons are strict, so rectangles that merely touch do not count as overlapping: one
    // spanning x from 0 to 10 and one starting at 10 give 10 < 10, which is false.
    const auto overlaps = [](const Rect& a, const Rect& b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    };
    for (const auto& [id, token] : client.Latest().Tokens) {
        // The rest is meaningful for waiting tokens alone, so a token that has already been placed
        // ends the test.
        ASSERT_TRUE(token.Position.IsSamePosition(Scripts::Match::Common::Constants::TokenInitialPosition));
        const auto& figure = *controller->TokenObject(id)->Board();
        // The extremes start inverted, so the first projected point replaces both. The outline
        // comes from projecting every mesh point, because the figure's extent on the canvas
        // depends on the camera and not just on its size.
        glm::vec2 low(1e9f);
        glm::vec2 high(-1e9f);
        for (const auto& part : figure.GetMesh()->parts) {
            for (const auto& triangle : part.triangles) {
                for (const glm::vec3 point : triangle.points) {
                    const auto at = controller->Board().WorldToCanvas(figure.Position() + point);
                    ASSERT_TRUE(at.has_value());
                    low = glm::min(low, *at);
                    high = glm::max(high, *at);
                }
            }
        }
        const Rect shown{low.x, low.y, high.x - low.x, high.y - low.y};
        // For upright rectangles it is enough that two opposite corners lie inside the window.
        EXPECT_TRUE(window.Contains(shown.Min()) && window.Contains(shown.Max()))
            << "the token of " << id << " is cut off by the window's edge";
        for (const auto& [what, rect] : covered) {
            EXPECT_FALSE(overlaps(shown, rect)) << "the token of " << id << " lies under " << what;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Maps, WaitingTokensScene,
                         ::testing::Values(SoloCase{"4A", 4, Rules::MapType::Map4A},
                                           SoloCase{"5A", 5, Rules::MapType::Map5A},
                                           SoloCase{"6C", 6, Rules::MapType::Map6C}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A detective's night: the computer Jack acts 7 to 9 s after the night was shown, and an AI seat
// acts once per day and phase however often it is asked.
TEST(MatchScene, ComputerJackPausesAtNightAndSeatsActOncePerPhase) {
    MatchSceneClient client;
    client.Load(
        [](auto& controller) { controller.SetSoloMatchEssentialData(4, "Easy", Rules::MapType::Map4A); });
    ASSERT_EQ(client.MyIdentity(), "Detective");
    auto* controller = client.controller;
    const auto& myId = client.ViewModel().GetMyId();
    // Minus one marks a time not yet noted; the clock's own times are not negative.
    double nightShown = -1;
    double morning = -1;
    auto nights = client.ViewModel().MatchForStartNight.Subscribe([&](const MatchEntity&) {});
    bool checkedOnce = false;
    // The night and morning checks come before the turn handling, which returns early whenever the
    // local player may not act and would otherwise skip them.
    const bool reached = client.RunUntil(
        [&] {
            const auto& match = client.Latest();
            if (match.Phase == "Night" && nightShown < 0 && controller->CanAIAct()) {
                nightShown = client.Now();
                client.App().SetDrawFrames(true);
                client.Shot("night-detective");
                client.App().SetDrawFrames(false);
            }
            if (nightShown >= 0 && match.Day == 2) {
                morning = client.Now();
                return true;
            }
            if (!controller->CanPlayerAct() || match.Phase != "Midday") {
                // Picks one moment when a computer seat is on turn and free to act; checkedOnce
                // keeps the double request from being repeated on later frames.
                if (!checkedOnce && match.Phase == "Midday" && match.TurnPlayerId != myId &&
                    controller->CanAIAct()) {
                    checkedOnce = true;
                    // A copy, so that both requests and the count below concern the same seat even
                    // if the first request moves the turn on.
                    const auto id = match.TurnPlayerId;
                    controller->BehaveByAI(id, false);
                    controller->BehaveByAI(id, false);
                    // Acts are recorded per day and phase under keys such as "day1Midday". The
                    // count must be exactly one, whether or not the controller had already asked
                    // this seat by itself.
                    const auto key = "day" + std::to_string(match.Day) + "Midday";
                    const auto& behaved = controller->BehavedAIs().at(key);
                    EXPECT_EQ(std::count(behaved.begin(), behaved.end(), id), 1) << "asked twice, acts once";
                }
                return false;
            }
            if (match.TurnPlayerId == myId) {
                EXPECT_TRUE(client.TapTile(client.CentralTile(client.ViewModel().FindMovableTiles())));
                client.Tap(client.ConfirmPoint());
            }
            return false;
        },
        600.0);
    nights.Dispose();
    ASSERT_TRUE(reached);
    EXPECT_TRUE(checkedOnce);
    // Shown, then the next 2-second check names Jack, then 7 to 9 s pass before the crime.
    EXPECT_GE(morning - nightShown, 7.0);
    // The longest case is 9 s of pause after a full 2 s wait for the next check, with four frames
    // to spare: 11.2 s.
    EXPECT_LE(morning - nightShown, 9.0 + 2.0 + 0.2);
    client.Run(7.0);
    client.App().SetDrawFrames(true);
    client.Shot("morning-report");
}

// A tap when it is not the local turn, or on a taken tile, opens nothing; a free tile on the local
// turn opens the pop-up above it in the front rows and below it behind; Escape cancels, Enter
// confirms.
TEST(MatchScene, TapsOnlyOpenThePopUpOnAFreeTileOnTheLocalTurn) {
    MatchSceneClient client;
    client.Load(
        [](auto& controller) { controller.SetSoloMatchEssentialData(6, "Easy", Rules::MapType::Map6A); });
    auto* controller = client.controller;
    const auto& myId = client.ViewModel().GetMyId();
    ASSERT_TRUE(client.RunUntil(
        [&] {
            const auto& match = client.Latest();
            return controller->CanPlayerAct() && match.TurnPlayerId == myId && match.Phase == "Midday";
        },
        300.0));
    const auto& match = client.Latest();
    for (const auto& [id, token] : match.Tokens) {
        // A token still waiting beside the board has no tile under it, so TileAt returns null and
        // the token is skipped.
        if (const auto* taken = client.TileAt(token.Position)) {
            EXPECT_FALSE(client.TapTile(taken->GetTileEntity())) << "a tile with a token on it";
            client.Run(1.0);
        }
    }
    // This list serves for all the picks below. It stays valid because each pick is cancelled, so
    // no token moves until Enter is pressed.
    const auto tiles = client.ViewModel().FindMovableTiles();
    for (const bool front : {false, true}) {
        std::vector<Scripts::Match::Entities::TileEntity> row;
        // Rows with Z below 2 count as front: Z = 1 is in front, Z = 2 behind. The back rows are
        // tried first.
        std::copy_if(tiles.begin(), tiles.end(), std::back_inserter(row),
                     [&](const auto& t) { return (t.Position.Z < 2) == front; });
        // With no free tile in these rows there is nothing to pick, which is not a failure.
        if (row.empty()) {
            continue;
        }
        const auto tile = client.CentralTile(row);
        ASSERT_TRUE(client.TapTile(tile));
        const auto tilePoint = *controller->TileCanvasPoint(*client.TileAt(tile.Position));
        const auto popUp = controller->View().Confirm().PopUp().WorldCenter();
        if (front) {
            EXPECT_GT(popUp.y, tilePoint.y) << "a front-row tile gets its pop-up above it";
        } else {
            EXPECT_LT(popUp.y, tilePoint.y) << "a back-row tile gets its pop-up below it";
        }
        client.App().Script().PressKey(SDLK_ESCAPE);
        client.Run(1.0);
        EXPECT_FALSE(controller->View().Confirm().IsShowing()) << "Escape cancels the pick";
        EXPECT_EQ(controller->SelectedTile(), nullptr);
    }
    // With the pop-up open, a tap on another free tile, clear of the pop-up's box, lands on its
    // background: it cancels, and that same tap selects nothing.
    const auto tile = client.CentralTile(tiles);
    ASSERT_TRUE(client.TapTile(tile));
    const auto box = controller->View().Confirm().PopUp().Geometry().WorldBounds();
    // The other tile must be a different one, be shown by the camera and lie outside the pop-up's
    // box. Otherwise TapTile could return false without having tapped the background at all.
    const auto other = std::find_if(tiles.begin(), tiles.end(), [&](const auto& t) {
        const auto point = controller->TileCanvasPoint(*client.TileAt(t.Position));
        return !t.Position.IsSamePosition(tile.Position) && point && !box.Contains(*point);
    });
    ASSERT_NE(other, tiles.end()) << "every other tile lies under the pop-up";
    EXPECT_FALSE(client.TapTile(*other));
    EXPECT_FALSE(controller->View().Confirm().IsShowing()) << "a tap elsewhere cancels the pick";
    EXPECT_EQ(controller->SelectedTile(), nullptr);
    client.Run(1.0);
    // Picking the same tile again also shows that the cancelled pick left it free.
    ASSERT_TRUE(client.TapTile(tile));
    client.App().Script().PressKey(SDLK_RETURN);
    client.Run(1.5);
    EXPECT_TRUE(client.Latest().Tokens.at(myId).Position.IsSamePosition(tile.Position)) << "Enter confirms";
    // The local move has to pass the turn to a computer seat before taps can be tried out of turn.
    ASSERT_TRUE(client.RunUntil([&] { return controller->CanAIAct(); }, 30.0));
    const auto& later = client.Latest();
    ASSERT_NE(later.TurnPlayerId, myId);
    // One tile is enough to show that taps are refused. TapTile also steps several frames, in
    // which the computer seat may move and leave the rest of the list out of date.
    for (const auto& free : later.FindMovableTiles()) {
        EXPECT_FALSE(client.TapTile(free)) << "not the local turn";
        break;
    }
}

// The local turn's banner fades in, stays a whole 1.5 s with no cut-in over it, and fades out
// before the local player may pick a tile.
TEST(MatchScene, TurnBannerStaysItsFullTimeBeforeTheLocalTurn) {
    MatchSceneClient client;
    client.Load(
        [](auto& controller) { controller.SetSoloMatchEssentialData(5, "Easy", Rules::MapType::Map5A); });
    auto* controller = client.controller;
    auto& turn = controller->View().Turn();
    auto& cutIn = controller->View().CutIn();
    // An inactive node counts as invisible, whatever opacity it still holds.
    auto opacity = [](Platform::Engine::Node& node) {
        return node.IsActiveInHierarchy() ? node.EffectiveOpacity() : 0.0f;
    };
    // The banner's four moments, noted in this order: first visible, fully opaque, starting to
    // fade, gone. Minus one means not reached yet, and each is tested against that so a later
    // frame cannot overwrite it.
    double shown = -1.0;
    double full = -1.0;
    double fading = -1.0;
    double gone = -1.0;
    const bool ended = client.RunUntil(
        [&] {
            const float now = opacity(turn);
            if (now > 0.0f && shown < 0.0) {
                shown = client.Now();
            }
            // Just under 1 rather than equal to it, so that rounding in the fade cannot hide the
            // moment of full opacity. The fade-out check uses the same limit, so the two cannot
            // both hold in one frame.
            if (now >= 0.999f && full < 0.0) {
                full = client.Now();
            }
            if (full >= 0.0 && now < 0.999f && fading < 0.0) {
                fading = client.Now();
            }
            // Opacity 0 also holds before the banner appears, so it counts as gone only once it
            // has been seen.
            if (shown >= 0.0 && now == 0.0f) {
                gone = client.Now();
            }
            if (now > 0.0f) {
                EXPECT_EQ(opacity(cutIn), 0.0f) << "a cut-in over the banner at " << client.Now();
                EXPECT_FALSE(controller->CanPlayerAct()) << "the turn began under the banner";
            }
            return gone >= 0.0;
        },
        300.0);
    ASSERT_TRUE(ended) << "no turn banner";
    // Opacity is sampled once per frame, so a measured span can be off by one frame; the tiny
    // extra absorbs rounding. A 1.5 s stay passes between about 1.45 and 1.55 s.
    const double frame = MatchSceneClient::FrameSeconds + 1e-6;
    EXPECT_NEAR(full - shown, Scripts::Common::UI::FadeBaseView::Duration, frame) << "fade in";
    EXPECT_NEAR(fading - full, Scripts::Match::UI::TurnView::StayDuration, frame) << "the banner's stay";
    EXPECT_NEAR(gone - fading, Scripts::Common::UI::FadeBaseView::Duration, frame) << "fade out";
    EXPECT_TRUE(client.RunUntil([&] { return controller->CanPlayerAct(); }, 5.0));
}

// Escape mid-match asks before leaving, under a title of its own in the player's language;
// Cancel keeps the match going.
TEST(MatchScene, EscapeAsksBeforeLeavingUnderItsOwnTitle) {
    using Scripts::Match::Scene::MatchController;
    auto& terms = Platform::Localization::TermTable::Instance();
    // The term table is shared with other tests, so the language found here is put back after the
    // loop.
    const auto previous = terms.CurrentLanguage();
    for (const char* language : {"English", "Japanese"}) {
        // Set before the client is built, so the scene looks up its texts in this language from
        // the start.
        terms.SetCurrentLanguage(language);
        MatchSceneClient client({}, false, "me", [&](const std::string& key) { return terms.Get(key); });
        client.Load(
            [](auto& controller) { controller.SetSoloMatchEssentialData(5, "Easy", Rules::MapType::Map5A); });
        // The question appears on a pop-up canvas, which the test adds to the scene itself. That
        // has to follow Load, since before it the match scene is not the current one.
        auto& popUp = client.App().Scenes().Current()->AddRoot<Scripts::Common::UI::PopUpCanvas>();
        ASSERT_TRUE(client.RunUntil([&] { return client.controller->CanPlayerAct(); }, 300.0));
        client.App().Script().PressKey(SDLK_ESCAPE);
        client.Run(0.5);
        ASSERT_TRUE(popUp.IsShown()) << language;
        const auto title = terms.Get(MatchController::LeaveTitleTerm);
        // If the table handed back the bare term, the next check would pass with that term on both
        // sides; this one rules that out.
        EXPECT_NE(title, MatchController::LeaveTitleTerm) << "the term table has no text for the title";
        EXPECT_EQ(popUp.TitleText().GetText(), title);
        EXPECT_TRUE(popUp.TitleText().IsActiveInHierarchy());
        client.App().SetDrawFrames(true);
        client.Shot(std::string("leave-dialog-") + language);
        client.App().SetDrawFrames(false);
        client.Tap(popUp.LeftButton1().WorldCenter());
        client.Run(0.5);
        EXPECT_FALSE(popUp.IsShown()) << "Cancel closes the question";
        EXPECT_FALSE(client.controller->IsDisposed()) << "and the match goes on";
    }
    terms.SetCurrentLanguage(previous);
}

// Autoplay: the AI also takes the local seat, so a match runs to its result with no input.
TEST(MatchScene, AutoplayRunsASoloMatchToItsResultAlone) {
    // No replay folder is given, so the client uses its own temporary one. The second argument
    // turns autoplay on.
    MatchSceneClient client({}, true);
    client.Load(
        [](auto& controller) { controller.SetSoloMatchEssentialData(5, "Easy", Rules::MapType::Map5A); });
    ASSERT_TRUE(client.RunUntil([&] { return !client.results.empty(); }, 2400.0))
        << "stuck in " << client.Latest().Phase << " day " << client.Latest().Day;
    const auto& result = client.results.front().MatchEntity;
    EXPECT_EQ(result.Phase, "Result");
    EXPECT_TRUE(result.FinalVotes.contains("me")) << "the AI cast the local final vote";
    // The computer casts the local vote, so either side may win; what matters is that the match
    // ends with a winner.
    EXPECT_TRUE(result.Winner == "Detective" || result.Winner == "Jack");
}

// An ended online match from the replay file, stepped to its result and back.
TEST(MatchScene, ReplaySteppedForwardToTheResultAndBack) {
    // The recorded states are indexed by step, which is why states[2] is compared after stepping
    // back to 2. The last one is the ended match that gets saved.
    const std::vector<MatchEntity> states = MatchScript::PlayEndedRankMatch();
    const MatchEntity& ended = states.back();

    // Declared before the client so that it is destroyed after it: the replay file stays in place
    // for as long as the scene can read it.
    Platform::Engine::Testing::TempFolder folder;
    // The match must be on disk before Load, because the controller is given just its id and step
    // count. The client gets the same folder.
    Scripts::Match::Models::ReplayMatchModel(folder.Path()).SaveMatch(ended);
    MatchSceneClient client(folder.Path());
    const int total = ended.GetTotalSteps();
    client.Load([&](auto& controller) { controller.SetReplayMatchEssentialData(ended.Id, total); });
    auto* controller = client.controller;
    auto& view = controller->View();
    client.Run(9.0);
    ASSERT_TRUE(client.RunUntil([&] { return view.ReplayNextButton().Interactable(); }, 30.0))
        << "Next becomes usable when the board is up";
    EXPECT_FALSE(view.ReplayPreviousButton().Interactable()) << "Previous is unusable at step 0";

    // Waits for the running step to finish before pressing Next, as the button is unusable
    // meanwhile. A failed ASSERT leaves just this lambda, so callers that loop must check for it
    // themselves.
    auto stepNext = [&] {
        ASSERT_TRUE(client.RunUntil([&] { return view.ReplayNextButton().Interactable(); }, 60.0))
            << "at step " << controller->ReplayCurrentStep();
        client.Tap(view.ReplayNextButton().WorldCenter());
        EXPECT_FALSE(view.ReplayNextButton().Interactable()) << "unusable while the step plays";
    };
    for (int step = 0; step < 3; ++step) {
        stepNext();
    }
    // Previous also has to wait until the third step has played. Going back from 3 must then show
    // 2 at once, in the frame of the tap.
    ASSERT_TRUE(client.RunUntil([&] { return view.ReplayPreviousButton().Interactable(); }, 30.0));
    client.Tap(view.ReplayPreviousButton().WorldCenter());
    EXPECT_EQ(controller->ReplayCurrentStep(), 2);
    // The counter changes before the earlier state is back, so the comparison waits until there
    // are tokens again and Next is usable.
    ASSERT_TRUE(client.RunUntil(
        [&] { return !client.Latest().Tokens.empty() && view.ReplayNextButton().Interactable(); }, 30.0));
    EXPECT_EQ(client.Latest(), states[2]) << "back one step shows the recorded state again";
    while (controller->ReplayCurrentStep() < total) {
        stepNext();
        // If Next never became usable the step count would stay below the total, and this loop
        // would not end without the check.
        ASSERT_FALSE(HasFatalFailure());
    }
    ASSERT_TRUE(client.RunUntil([&] { return !client.results.empty(); }, 60.0));
    EXPECT_TRUE(client.results.front().IsReplay);
    EXPECT_EQ(client.results.front().MatchEntity.Phase, "Result");
    EXPECT_FALSE(view.ReplayNextButton().IsActiveInHierarchy()) << "the step buttons go at the last step";
}

}  // namespace
}  // namespace Whitmoor::Tests
