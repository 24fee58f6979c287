#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Engine/Scene/Scene.h"
#include "Platform/Engine/UI/Text.h"
#include "Platform/Engine/UI/Tweens.h"
#include "Platform/Tween/Sequence.h"
#include "Scripts/Common/Shell/NodyGameEvents.h"
#include "Scripts/Common/Shell/WhitmoorColors.h"
#include "Scripts/Common/UI/ChildrenControllableButton.h"
#include "Scripts/Common/UI/FadeBaseView.h"
#include "Scripts/Common/UI/HyperlinkUI.h"
#include "Scripts/Common/UI/NavigationGraph.h"
#include "Scripts/Common/UI/PlayerIconView.h"
#include "Scripts/Common/UI/SwitchSlider.h"
#include "Scripts/Common/Util/AnimationQueue.h"
#include "Tests/Platform/Engine/HeadlessApp.h"

namespace Whitmoor::Scripts::Common::UI {
namespace {

using Platform::Engine::SelectionState;
using Platform::Engine::Testing::HeadlessApp;
using Shell::WhitmoorColors;

TEST(FadeBaseViewTest, ShowAndHidePlayByThemselvesUnlessChained) {
    HeadlessApp app;
    auto& view = app.Root().AddChild<FadeBaseView>("View");
    EXPECT_FALSE(view.IsActiveSelf());
    EXPECT_EQ(view.Opacity(), 0.0f);
    view.Show();
    app.Frames(24);
    EXPECT_TRUE(view.IsActiveSelf());
    EXPECT_EQ(view.Opacity(), 1.0f);
    view.Hide();
    app.Frames(24);
    EXPECT_FALSE(view.IsActiveSelf());

    auto outer = Platform::Tween::Sequence::Create(*app.App().Context().tweens);
    outer->AppendInterval(1.0f);
    outer->Append(view.Show());
    app.Frames(24);
    EXPECT_FALSE(view.IsActiveSelf()) << "a chained fade waits for its sequence";
    outer->Play();
    app.Frames(90);
    EXPECT_TRUE(view.IsActiveSelf());
    EXPECT_EQ(view.Opacity(), 1.0f);
}

TEST(FadeBaseViewTest, AQueuedFadeWaitsForTheSequenceQueuedBeforeIt) {
    HeadlessApp app;
    auto& view = app.Root().AddChild<FadeBaseView>("View");
    Util::AnimationQueue queue;
    auto before = Platform::Tween::Sequence::Create(*app.App().Context().tweens);
    before->AppendInterval(1.0f);
    queue.AddToQueue(before);
    queue.AddToQueue(view.Show());
    app.Frames(30);
    EXPECT_FALSE(view.IsActiveSelf()) << "the queued fade began half-way through the sequence before it";
    EXPECT_EQ(view.Opacity(), 0.0f);
    app.Frames(60);
    EXPECT_TRUE(before->IsComplete());
    EXPECT_TRUE(view.IsActiveSelf());
    EXPECT_EQ(view.Opacity(), 1.0f);
    EXPECT_FALSE(queue.IsPlayingQueue());
}

TEST(ChildrenControllableButtonTest, TextsFollowTheButtonsState) {
    struct Case {
        SelectionState state;
        float opacity;
    };
    for (const Case& c : {Case{SelectionState::Normal, 1.0f}, Case{SelectionState::Highlighted, 1.0f},
                          Case{SelectionState::Pressed, 0.8f}, Case{SelectionState::Disabled, 0.5f},
                          Case{SelectionState::Selected, 0.7f}}) {
        EXPECT_EQ(ChildrenControllableButton::OpacityFor(c.state, 0.7f), c.opacity);
    }
    HeadlessApp app;
    auto& button = app.Root().AddChild<ChildrenControllableButton>("Button", "Label");
    auto& extra = button.AddChild<Platform::Engine::Text>("Extra", "more");
    app.Frames();
    button.SetInteractable(false);
    app.Frames();
    EXPECT_EQ(button.Label()->Opacity(), 0.5f);
    EXPECT_EQ(extra.Opacity(), 0.5f) << "every text below the button follows";
    button.SetInteractable(true);
    app.Frames();
    EXPECT_EQ(extra.Opacity(), 1.0f);
}

TEST(SwitchSliderTest, LightsTheHandleAndShowsTheFillOnlyWhenOn) {
    HeadlessApp app;
    auto& slider = app.Root().AddChild<SwitchSlider>("Switch");
    slider.SetValue(1.0f);
    EXPECT_EQ(slider.Handle().Color(), WhitmoorColors::MidnightBlue5());
    EXPECT_TRUE(slider.Fill().IsActiveSelf());
    slider.SetValue(0.0f);
    EXPECT_EQ(slider.Handle().Color(), WhitmoorColors::Gray());
    EXPECT_FALSE(slider.Fill().IsActiveSelf());
    slider.SetValue(0.5f);
    EXPECT_FALSE(slider.Fill().IsActiveSelf()) << "values in between change nothing";
}

TEST(HyperlinkUITest, OpensOnlyWebAndMailAddresses) {
    struct Case {
        const char* address;
        bool opens;
    };
    for (const Case& c : {Case{"https://example.org/terms", true}, Case{"http://example.org", true},
                          Case{"mailto:team@example.org", true}, Case{"file:///etc/passwd", false},
                          Case{"javascript:alert(1)", false}, Case{"https://", false}, Case{"", false}}) {
        EXPECT_EQ(HyperlinkUI::IsOpenableAddress(c.address), c.opens) << c.address;
    }
    HeadlessApp app;
    auto& text = app.Root().AddChild<HyperlinkUI>("Links", R"(<link="https://example.org">Terms</link>)");
    text.SetSize({800, 100});
    std::vector<std::string> opened;
    text.SetOpener([&](const std::string& address) { opened.push_back(address); });
    app.Frames();
    const glm::vec3 caret = text.CaretAt(1);
    app.Tap(text.WorldPointAt({0.0f, 0.5f}) + glm::vec2(caret.x - text.Geometry().rect.x, 0.0f));
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org"});
}

TEST(PlayerIconViewTest, TakesTheSeatColour) {
    PlayerIconView icon;
    icon.SetColor(3);
    EXPECT_EQ(icon.Background().Color(), WhitmoorColors::PlayerNavy());
    EXPECT_THROW(icon.SetColor(6), std::logic_error);
}

TEST(NavigationGraphTest, AnEventShowsAndHidesItsViews) {
    HeadlessApp app;
    auto& home = app.Root().AddChild<FadeBaseView>("Home");
    auto& room = app.Root().AddChild<FadeBaseView>("Room");
    auto& tabs = app.Root().AddChild<Platform::Engine::Node>("Tabs");
    tabs.SetActive(false);
    NavigationGraph graph;
    graph.Declare(Shell::NodyGameEvents::TitleTabHome, {&home, &tabs}, {&room});
    graph.Declare(Shell::NodyGameEvents::TitleTabRoom, {&room}, {&home});
    EXPECT_TRUE(graph.Send(Shell::NodyGameEvents::TitleTabHome));
    app.Frames(24);
    EXPECT_TRUE(home.IsActiveSelf());
    EXPECT_TRUE(tabs.IsActiveSelf());
    EXPECT_FALSE(room.IsActiveSelf());
    EXPECT_TRUE(graph.Send(Shell::NodyGameEvents::TitleTabRoom));
    app.Frames(24);
    EXPECT_FALSE(home.IsActiveSelf());
    EXPECT_TRUE(room.IsActiveSelf());
    EXPECT_FALSE(graph.Send(Shell::NodyGameEvents::MatchResult)) << "not declared in this scene";
}

}  // namespace
}  // namespace Whitmoor::Scripts::Common::UI
