#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Engine/Assets/SpriteLibrary.h"
#include "Platform/Engine/Scene/Scene.h"
#include "Platform/Engine/UI/EventSystem.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/Text.h"
#include "Scripts/Common/UI/LoadingCanvas.h"
#include "Scripts/Common/UI/PopUpCanvas.h"
#include "Tests/Platform/Engine/HeadlessApp.h"

namespace Whitmoor::Scripts::Common::UI {
namespace {

using Platform::Engine::Testing::HeadlessApp;

class PopUpCanvasTest : public ::testing::Test {
protected:
    PopUpCanvasTest() : _popUp(_app.App().Scenes().Current()->AddRoot<PopUpCanvas>()) { _app.Frames(); }

    PopUpAction Record(std::string title, std::string said) {
        return PopUpAction(std::move(title), [this, said] { _pressed.push_back(said); });
    }
    void Press(ChildrenControllableButton& button) { _app.Tap(button.WorldCenter()); }
    // Enough frames for a 0.3 s fade.
    void Settle() { _app.Frames(24); }

    HeadlessApp _app;
    PopUpCanvas& _popUp;
    std::vector<std::string> _pressed;
};

TEST_F(PopUpCanvasTest, StartsHiddenAndFadesInAndOut) {
    EXPECT_FALSE(_popUp.IsActiveSelf());
    EXPECT_EQ(_popUp.Opacity(), 0.0f);
    _popUp.SetTitleBodyActions("Error", "Could not connect.", Record("OK", "ok"));
    EXPECT_FALSE(_popUp.IsActiveSelf()) << "filling shows nothing yet";
    _popUp.Show();
    EXPECT_TRUE(_popUp.IsActiveSelf());
    Settle();
    EXPECT_EQ(_popUp.Opacity(), 1.0f);
    _popUp.Hide();
    Settle();
    EXPECT_EQ(_popUp.Opacity(), 0.0f);
    EXPECT_FALSE(_popUp.IsActiveSelf());
}

TEST_F(PopUpCanvasTest, ButtonsRunOnlyTheirActionAndRefillingReplacesThem) {
    _popUp.SetTitleBodyActions("Title", "Body", Record("OK", "first right"));
    _popUp.Show();
    Settle();
    EXPECT_FALSE(_popUp.LeftButton1().IsActiveSelf());
    EXPECT_FALSE(_popUp.LeftButton2().IsActiveSelf());
    Press(_popUp.RightButton());
    EXPECT_EQ(_pressed, std::vector<std::string>{"first right"});
    EXPECT_TRUE(_popUp.IsActiveSelf()) << "the pop-up stays until an action hides it";

    // Filled again while it shows: the new texts and buttons take over at once.
    _popUp.SetTitleBodyActions("Again", "", Record("Retry", "second right"), Record("Cancel", "left one"),
                               Record("Later", "left two"));
    EXPECT_EQ(_popUp.TitleText().GetText(), "Again");
    EXPECT_FALSE(_popUp.BodyText().IsActiveSelf());
    EXPECT_TRUE(_popUp.LeftButton1().IsActiveSelf());
    EXPECT_TRUE(_popUp.LeftButton2().IsActiveSelf());
    EXPECT_EQ(_popUp.LeftButton2().Label()->GetText(), "Later");
    _app.Frames();
    Press(_popUp.RightButton());
    Press(_popUp.LeftButton1());
    Press(_popUp.LeftButton2());
    EXPECT_EQ(_pressed, (std::vector<std::string>{"first right", "second right", "left one", "left two"}));
}

// Escape, through the real key path, acts as the cancel (the first left button) when it shows and
// as the close (the right button) otherwise; a hidden pop-up leaves Escape to the scene.
TEST_F(PopUpCanvasTest, EscapePressesCancelOrCloseAndEnterTheRightButton) {
    int unhandled = 0;
    _app.App().Events().UnhandledKey.Subscribe([&](const Platform::Engine::InputEvent&) { ++unhandled; });
    const auto escape = [this] {
        _app.App().Script().PressKey(SDLK_ESCAPE);
        _app.Frames();
    };
    _popUp.SetTitleBodyActions("Leave?", "", PopUpAction("Leave", [&] { _pressed.push_back("leave"); }),
                               PopUpAction("Stay", [&] {
                                   _pressed.push_back("stay");
                                   _popUp.Hide();
                               }));
    _popUp.Show();
    Settle();
    escape();
    Settle();
    EXPECT_EQ(_pressed, std::vector<std::string>{"stay"});
    EXPECT_FALSE(_popUp.IsActiveSelf());
    escape();
    EXPECT_EQ(_pressed.size(), 1u);
    EXPECT_EQ(unhandled, 1) << "with the pop-up hidden the scene hears Escape";

    _popUp.SetTitleBodyActions("Error", "", PopUpAction("OK", [&] {
                                   _pressed.push_back("ok");
                                   _popUp.Hide();
                               }));
    _popUp.Show();
    Settle();
    escape();
    escape();  // while it fades out: nothing more
    EXPECT_EQ(_pressed, (std::vector<std::string>{"stay", "ok"}));
    Settle();

    // Enter presses the right button, and does not reach the scene behind the pop-up.
    _popUp.Show();
    Settle();
    _app.App().Script().PressKey(SDLK_RETURN);
    _app.Frames();
    EXPECT_EQ(_pressed, (std::vector<std::string>{"stay", "ok", "ok"}));
    EXPECT_EQ(unhandled, 2) << "the Escape while it faded out, nothing more";
}

TEST_F(PopUpCanvasTest, ShowsOnlyTheTextsAndPictureItIsGiven) {
    _popUp.SetTitleBodyActions("", "", Record("OK", "ok"));
    EXPECT_FALSE(_popUp.TitleText().IsActiveSelf());
    EXPECT_FALSE(_popUp.BodyText().IsActiveSelf());
    EXPECT_FALSE(_popUp.ImageArea().IsActiveSelf());

    Platform::Engine::Sprite picture = _app.App().Sprites().Circle(20.0f);
    picture.size = {300.0f, 150.0f};
    _popUp.SetTitleBodyActions("Title", "", Record("OK", "ok"), std::nullopt, std::nullopt, picture);
    EXPECT_TRUE(_popUp.ImageArea().IsActiveSelf());
    EXPECT_FLOAT_EQ(_popUp.AspectRatio(), 2.0f);
    _popUp.SetTitleBodyActions("Title", "", Record("OK", "ok"));
    EXPECT_FALSE(_popUp.ImageArea().IsActiveSelf()) << "no picture hides the area again";
}

TEST(PopUpSingletonTest, ACopyInALaterSceneRemovesItself) {
    HeadlessApp app;
    auto& first = app.App().Scenes().Current()->AddRoot<PopUpCanvas>();
    app.App().Scenes().Register("Next",
                                [](Platform::Engine::Scene& scene) { scene.AddRoot<PopUpCanvas>("Copy"); });
    app.App().Scenes().LoadScene("Next");
    app.Frames(2);
    EXPECT_EQ(PopUpCanvas::Instance(), &first);
    EXPECT_EQ(app.App().Scenes().Find("Copy"), nullptr);
}

class LoadingCanvasTest : public ::testing::Test {
protected:
    LoadingCanvasTest() : _loading(_app.App().Scenes().Current()->AddRoot<LoadingCanvas>()) { _app.Frames(); }

    HeadlessApp _app;
    LoadingCanvas& _loading;
};

TEST_F(LoadingCanvasTest, ShowsTheMessageWhileTheMeeplesJumpInTurn) {
    EXPECT_FALSE(_loading.IsActiveSelf());
    EXPECT_EQ(_loading.Opacity(), 0.0f);
    std::vector<float> rest;
    for (std::size_t i = 0; i < 6; ++i) {
        rest.push_back(_loading.Meeple(i).Position().y);
    }
    _loading.Show(LoadingCanvas::DefaultMessage);
    EXPECT_EQ(_loading.Message().GetText(), "Loading ...");
    EXPECT_TRUE(_loading.JumpAnimation()->IsPlaying());
    _app.Frames(15);  // a quarter second: the first meeple is at the top of its jump
    EXPECT_NEAR(_loading.Meeple(0).Position().y - rest[0], 50.0f, 1.0f);
    for (std::size_t i = 1; i < 6; ++i) {
        EXPECT_EQ(_loading.Meeple(i).Position().y, rest[i]) << "meeple " << i + 1 << " waits its turn";
    }
    _app.Frames(30);
    EXPECT_EQ(_loading.Meeple(0).Position().y, rest[0]) << "landed where it started";
    EXPECT_GT(_loading.Meeple(1).Position().y, rest[1]);
    EXPECT_EQ(_loading.Opacity(), 1.0f);

    _loading.Hide();
    EXPECT_FALSE(_loading.JumpAnimation()->IsPlaying());
    _app.Frames(24);
    EXPECT_FALSE(_loading.IsActiveSelf());
}

TEST_F(LoadingCanvasTest, FadeInAndFadeOutAlsoFadeTheBackground) {
    _loading.FadeIn("Loading ...");
    _app.Frames(70);
    EXPECT_NEAR(_loading.Background().Alpha(), 0.75f, 1e-4f);
    EXPECT_TRUE(_loading.IsActiveSelf());
    _loading.FadeOut("Loading ...");
    _app.Frames(70);
    EXPECT_NEAR(_loading.Background().Alpha(), 1.0f, 1e-4f);
}

}  // namespace
}  // namespace Whitmoor::Scripts::Common::UI
