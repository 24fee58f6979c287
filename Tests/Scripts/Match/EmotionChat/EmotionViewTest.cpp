/*
 * Exercises the emoji pictures and the balloon that shows them beside a token, in a headless app
 * whose clock the tests step by hand. A stamp's text number leads through the resource manager to
 * a sprite, while the token's row decides where the balloon sits and how it is turned. Time
 * matters throughout: Show starts a timed appearance, and Advance moves to the moment being
 * checked. Each test builds its own app, so no timing carries over.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/Engine/App/EngineContext.h"
#include "Platform/Engine/Assets/SpriteLibrary.h"
#include "Platform/Engine/UI/Image.h"
#include "Scripts/Match/EmotionChat/EmojiResourceManager.h"
#include "Scripts/Match/EmotionChat/EmotionView.h"
#include "Tests/Platform/Engine/HeadlessApp.h"

namespace Whitmoor::Tests {
namespace {

using Platform::Engine::Testing::HeadlessApp;
using Scripts::Match::EmotionChat::EmojiResourceManager;
using Scripts::Match::EmotionChat::EmotionView;

// Runs whole steps of a thirtieth of a second, so a length that is no multiple is rounded up. The
// small tolerance absorbs rounding in the running sum: 0.4 seconds should take 12 steps, and a sum
// just short of 0.4 must not add a thirteenth.
void Advance(HeadlessApp& app, double seconds) {
    const double step = 1.0 / 30.0;
    for (double done = 0.0; done < seconds - 1e-9; done += step) {
        app.App().Step(step);
    }
}

Platform::Engine::SpriteLibrary& Sprites(HeadlessApp& app) {
    return *app.Root().Context()->sprites;
}

TEST(EmojiResourceManager, NumbersThePicturesByTheirNameNotByTextOrder) {
    HeadlessApp app;
    const EmojiResourceManager emojis(Sprites(app));
    const auto& names = emojis.Names();
    // Fatal on purpose, because the code below indexes up to 13 and reads entry 10 directly.
    ASSERT_EQ(names.size(), 14u);
    for (std::size_t i = 0; i < names.size(); ++i) {
        // In text order "emojis_10" would come before "emojis_2" and shift the later stamps. Index
        // i has to hold picture i, since chat messages carry only the number.
        EXPECT_EQ(names[i], "emojis_" + std::to_string(i)) << "stamp " << i;
        EXPECT_FALSE(emojis.GetAllEmojiSprites()[i].IsEmpty()) << names[i];
    }
    ASSERT_TRUE(emojis.GetEmojiSprite("10"));
    EXPECT_EQ(emojis.GetEmojiSprite("10")->name, emojis.GetAllEmojiSprites()[10].name);
    // The fourteen pictures are numbered 0 to 13, so "14" is the first number past the end and
    // yields nothing.
    EXPECT_FALSE(emojis.GetEmojiSprite("14"));
    EXPECT_FALSE(emojis.GetEmojiSprite(""));
}

// One row's expectation: the balloon centre's offset from the token, with positive y upwards, and
// the balloon's turn in degrees.
struct RowCase {
    int row;
    glm::vec2 offset;
    float angle;
};

class EmotionViewRows : public ::testing::TestWithParam<RowCase> {};

// The two front rows get the balloon above the token, unturned; further back it hangs below,
// turned half round.
TEST_P(EmotionViewRows, PlacesAndTurnsTheBalloonByTheTokensRow) {
    const auto& c = GetParam();
    HeadlessApp app;
    auto& view = app.Root().AddChild<EmotionView>();
    view.Initialize("Bartholomew");
    app.Frames(1);
    const glm::vec2 token{900.0f, 500.0f};
    view.SetPosition(token, c.row);
    const auto centre = view.WorldCenter();
    EXPECT_NEAR(centre.x, token.x + c.offset.x, 0.5f);
    EXPECT_NEAR(centre.y, token.y + c.offset.y, 0.5f);
    EXPECT_FALSE(view.IsActiveSelf()) << "hidden until a stamp comes";

    view.Show("4", c.row);
    // Long enough for the fade-in to finish, as the opacity check needs, but short enough that the
    // stamp is still showing.
    Advance(app, 0.4);
    EXPECT_TRUE(view.IsActiveSelf());
    EXPECT_NEAR(view.Opacity(), 1.0f, 1e-3f);
    EXPECT_FLOAT_EQ(view.Balloon().Rotation().z, c.angle);
    EXPECT_FLOAT_EQ(view.Stamp().Rotation().z, 0.0f) << "the stamp stays upright";
    // Sprites are compared by name through a second manager built on the same library.
    EXPECT_EQ(view.Stamp().Sprite().name, EmojiResourceManager(Sprites(app)).GetAllEmojiSprites()[4].name);

    // Comes on top of the 0.4 seconds already run, which leaves room for the fade-out to end
    // before the view is expected to be hidden.
    Advance(app, EmotionView::Duration + 0.4);
    EXPECT_FALSE(view.IsActiveSelf()) << "gone after its time";
}

INSTANTIATE_TEST_SUITE_P(Rows, EmotionViewRows,
                         ::testing::Values(RowCase{0, {20.0f, 100.0f}, 0.0f},
                                           RowCase{1, {20.0f, 100.0f}, 0.0f},
                                           RowCase{2, {-15.0f, -200.0f}, 180.0f},
                                           RowCase{3, {-15.0f, -200.0f}, 180.0f}));

TEST(EmotionView, MovesRightPastThePanelsItWouldCover) {
    HeadlessApp app;
    auto& view = app.Root().AddChild<EmotionView>();
    app.Frames(1);
    const glm::vec2 token{300.0f, 900.0f};
    const Platform::Engine::Rect farAway{1200.0f, 0.0f, 200.0f, 200.0f};
    // The balloon's centre would be at (285, 700), well away from this panel, so only the row's
    // usual offset applies.
    view.SetPosition(token, 3, {farAway});
    EXPECT_NEAR(view.WorldCenter().x, token.x - 15.0f, 0.5f) << "a panel elsewhere changes nothing";

    // Two stacked panels, the lower one wider: the balloon clears both.
    const Platform::Engine::Rect upper{0.0f, 740.0f, 400.0f, 120.0f};
    // The panels meet at y 740, near the balloon's centre at y 700. Moving only past the upper
    // one's right edge at 400 would leave the balloon over the lower one, which ends at 480, so
    // 480 is the edge to clear.
    const Platform::Engine::Rect lower{0.0f, 620.0f, 480.0f, 120.0f};
    view.SetPosition(token, 3, {upper, lower});
    const auto bounds = view.Geometry().WorldBounds();
    EXPECT_GE(bounds.x, lower.x + lower.width);
    EXPECT_NEAR(bounds.y + bounds.height / 2.0f, token.y - 200.0f, 0.5f) << "only sideways";
}

TEST(EmotionView, ANewStampReplacesOneStillShowing) {
    HeadlessApp app;
    auto& view = app.Root().AddChild<EmotionView>();
    app.Frames(1);
    view.Show("1", 0);
    Advance(app, 1.5);
    // Comes while the first stamp is up and uses another row, so both picture and turn must
    // change.
    view.Show("2", 3);
    Advance(app, 0.4);
    Advance(app, 0.6);
    // By now 2.5 seconds have passed since the first stamp but only 1.0 since the second, so the
    // view's lifetime must count from the latest Show.
    EXPECT_TRUE(view.IsActiveSelf()) << "the first stamp's fade-out does not cut the second short";
    EXPECT_FLOAT_EQ(view.Balloon().Rotation().z, 180.0f);
    EXPECT_EQ(view.Stamp().Sprite().name, EmojiResourceManager(Sprites(app)).GetAllEmojiSprites()[2].name);
}

}  // namespace
}  // namespace Whitmoor::Tests
