/*
 * Follows a pointer press from the window to the widget that should take it. Tests lay out widgets
 * in a headless app, tap or drag at canvas points taken mostly from the widgets' own geometry, and
 * count the clicks that arrive. They cover window scaling, stacking order, visibility, turned
 * widgets, clipping, and the choice between a click and a scroll. A tap runs its own frame, so its
 * result can be checked straight after it.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/EventSystem.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/ScrollArea.h"
#include "Tests/Platform/Engine/HeadlessApp.h"

namespace Whitmoor::Platform::Engine {
namespace {

// Counts the clicks of a watched button. The subscription holds this, so the counter must stay
// where it is for as long as the button can be clicked.
struct Clicks {
    int count = 0;
    void Watch(Button& button) {
        button.Clicked.Subscribe([this] { ++count; });
    }
};

struct WindowCase {
    const char* name;
    glm::ivec2 size;
};

class PointerRouting : public ::testing::TestWithParam<WindowCase> {};

// A press at a button's canvas point reaches it through the window's scaling and letterboxing and
// the button's anchors; a press just outside misses.
TEST_P(PointerRouting, PressesReachTheButtonUnderThePointer) {
    Testing::HeadlessApp app(GetParam().size);
    auto& corner = app.Root().AddChild<Button>("Corner", "Back");
    corner.SetAnchor({1.0f, 1.0f});
    corner.SetPivot({1.0f, 1.0f});
    corner.SetPosition({-10.0f, -10.0f});
    corner.SetSize({200.0f, 80.0f});
    auto& centre = app.Root().AddChild<Button>("Centre", "OK");
    Clicks cornerClicks;
    Clicks centreClicks;
    cornerClicks.Watch(corner);
    centreClicks.Watch(centre);

    // The button spans x 1710 to 1910 and y 990 to 1070, so this point is (1730, 1062), close to
    // its upper-left corner. A small error in scale or offset would already miss it.
    app.Tap(corner.WorldPointAt({0.1f, 0.9f}));
    EXPECT_EQ(cornerClicks.count, 1) << "inside the corner button";
    // A negative fraction lies outside the rectangle: 0.05 of 200 is 10 units to the left, at x =
    // 1700.
    app.Tap(corner.WorldPointAt({-0.05f, 0.5f}));
    EXPECT_EQ(cornerClicks.count, 1) << "just left of the corner button";
    app.Tap(centre.WorldCenter());
    EXPECT_EQ(centreClicks.count, 1);
    EXPECT_EQ(cornerClicks.count, 1);
}

// The three shapes give no bars, bars above and below, and bars at the sides, so an offset missing
// on either axis shows up.
INSTANTIATE_TEST_SUITE_P(Windows, PointerRouting,
                         ::testing::Values(WindowCase{"Laptop", {1280, 720}},
                                           WindowCase{"Square", {900, 900}},
                                           WindowCase{"WidePhone", {2340, 1080}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PointerRoutingRules, TheTopmostVisibleNodeTakesThePress) {
    Testing::HeadlessApp app;
    auto& button = app.Root().AddChild<Button>("Button", "Go");
    Clicks clicks;
    clicks.Watch(button);
    // Added after the button to the same parent, so it lies on top; both are centred, and the
    // cover hides the button entirely.
    auto& cover = app.Root().AddChild<Image>("Cover");
    cover.SetSize({400, 400});

    app.Tap(button.WorldCenter());
    EXPECT_EQ(clicks.count, 0) << "an opaque image on top blocks the press";

    cover.SetOpacity(0.0f);
    app.Tap(button.WorldCenter());
    EXPECT_EQ(clicks.count, 1) << "a faded-out image takes no press";

    // Opacity is restored before the cover is deactivated, so that this step tests the active flag
    // by itself. The next step likewise reactivates it before changing how it treats the pointer.
    cover.SetOpacity(1.0f);
    cover.SetActive(false);
    app.Tap(button.WorldCenter());
    EXPECT_EQ(clicks.count, 2) << "a hidden image takes no press";

    cover.SetActive(true);
    cover.SetBlocksPointer(false);
    app.Tap(button.WorldCenter());
    EXPECT_EQ(clicks.count, 3) << "an image that lets the pointer through";

    // The cover still lets the pointer through here, so the press does reach the button and it is
    // the disabled state that stops the click.
    button.SetInteractable(false);
    app.Tap(button.WorldCenter());
    EXPECT_EQ(clicks.count, 3) << "a disabled button does not click";
    EXPECT_TRUE(app.App().Events().PointerDownWasOverUi()) << "but it still covers the board";
}

TEST(PointerRoutingRules, RotatedAndScaledButtonsAreHitWhereTheyAreDrawn) {
    Testing::HeadlessApp app;
    auto& button = app.Root().AddChild<Button>("Turned", "x");
    button.SetSize({400, 40});
    button.SetRotationZ(90.0f);
    // The scale works along the button's own axes, before the turn: it halves the 40-unit side to
    // 20, which then lies across the canvas.
    button.SetScale({1.0f, 0.5f});
    Clicks clicks;
    clicks.Watch(button);
    // Now 20 wide and 400 tall around the canvas centre.
    app.Tap({960, 540 + 180});
    EXPECT_EQ(clicks.count, 1) << "near the top of the turned button";
    // An unturned button would reach 200 units to each side and take this press; the turned one
    // reaches 10.
    app.Tap({960 + 100, 540});
    EXPECT_EQ(clicks.count, 1) << "where it would be if it were not turned";
}

TEST(PointerRoutingRules, ClippedContentCannotBePressedOutsideItsViewport) {
    Testing::HeadlessApp app;
    auto& scroll = app.Root().AddChild<ScrollArea>("Scroll");
    scroll.SetSize({400, 200});
    scroll.Content().SetSize({400, 600});
    auto& hidden = scroll.Content().AddChild<Button>("Hidden", "below");
    hidden.SetAnchor({0.5f, 1.0f});
    // The viewport is 200 tall and this puts the button 400 below the content's top. That is still
    // on the canvas, at y = 240, so it is the clipping and not the window's edge that makes the
    // tap miss.
    hidden.SetPosition({0, -400});  // below the viewport until scrolled
    Clicks clicks;
    clicks.Watch(hidden);
    app.Tap(hidden.WorldCenter());
    EXPECT_EQ(clicks.count, 0);
    // Scrolling by 300 brings the button to 400 - 300 = 100 below the viewport's top, its middle.
    // WorldCenter is asked again because the button has moved with the content.
    scroll.SetScrollOffset({0, 300});
    app.Tap(hidden.WorldCenter());
    EXPECT_EQ(clicks.count, 1);
}

TEST(PointerRoutingRules, ADragStartedOnAButtonScrollsInsteadOfClicking) {
    Testing::HeadlessApp app;
    auto& scroll = app.Root().AddChild<ScrollArea>("Scroll");
    scroll.SetSize({400, 300});
    scroll.SetHorizontal(false);
    // The content is 900 units taller than the viewport, so a drag of 150 does not run into the
    // end.
    scroll.Content().SetSize({400, 1200});
    auto& row = scroll.Content().AddChild<Button>("Row", "row");
    row.SetAnchor({0.5f, 1.0f});
    row.SetPosition({0, -100});
    Clicks clicks;
    clicks.Watch(row);
    const glm::vec2 start = row.WorldCenter();
    // The pointer moves up, which increases the vertical offset. No frame is requested before the
    // checks, so they rely on Drag having played its steps itself.
    app.App().Script().Drag(start, start + glm::vec2(0, 150), 6);
    EXPECT_EQ(clicks.count, 0) << "the drag took the press away";
    EXPECT_GT(scroll.ScrollOffset().y, 140.0f) << "the content followed the pointer";
    EXPECT_EQ(row.State(), SelectionState::Normal) << "the button is not left pressed";
}

}  // namespace
}  // namespace Whitmoor::Platform::Engine
