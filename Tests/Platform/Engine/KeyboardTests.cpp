/*
 * Drives focus, buttons, dropdowns and text editing with the keyboard. KeyboardTest sends a key
 * through the app's script, runs a frame so that it is read, and records in unhandled whatever
 * keys no widget used. The tests then look at the focus, the widgets and that record together,
 * since a key must go either to a widget or to the scene. SelectionTest adds an input field that
 * already has the focus, for tests of selection, the clipboard and the pointer.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "Platform/Engine/Core/Affine2D.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Dropdown.h"
#include "Platform/Engine/UI/EventSystem.h"
#include "Platform/Engine/UI/InputField.h"
#include "Platform/Engine/UI/Toggle.h"
#include "Tests/Platform/Engine/HeadlessApp.h"

namespace Whitmoor::Platform::Engine {
namespace {

using Testing::HeadlessApp;

// Keys through the real path: SDL events read by the next frame.
class KeyboardTest : public ::testing::Test {
protected:
    // The app is a member and so exists by the time this body runs. Keys used by a widget do not
    // arrive here, which is what makes an empty list meaningful.
    KeyboardTest() {
        app.App().Events().UnhandledKey.Subscribe(
            [this](const InputEvent& e) { unhandled.push_back(e.key); });
    }
    // The press is queued by the script and takes effect in the frame run here, so callers can
    // check the result at once.
    void Key(SDL_Keycode key, Uint16 modifiers = KMOD_NONE) {
        app.App().Script().PressKey(key, modifiers);
        app.Frames();
    }
    // The counter is captured by reference and belongs to the test, so it must outlive every click
    // on the button.
    Button& AddButton(const std::string& name, glm::vec2 position, int& clicks) {
        auto& button = app.Root().AddChild<Button>(name, name);
        button.SetPosition(position);
        button.Clicked.Subscribe([&clicks] { ++clicks; });
        return button;
    }
    // Null when nothing has the focus, so check it before following it.
    Node* Focused() { return app.App().Events().Focused(); }

    HeadlessApp app;
    std::vector<SDL_Keycode> unhandled;
};

TEST_F(KeyboardTest, TabMovesInTreeOrderSkippingDisabledAndEnterPresses) {
    int first = 0, disabled = 0, second = 0;
    auto& a = AddButton("First", {-500, 300}, first);
    auto& off = AddButton("Off", {0, 300}, disabled);
    off.SetInteractable(false);
    auto& b = AddButton("Second", {500, 300}, second);
    auto& toggle = app.Root().AddChild<Toggle>("Check", "Check");
    toggle.SetPosition({0, -200});
    app.Frames();

    // The order is that of adding to the tree: First, Off, Second, Check. The positions on the
    // canvas play no part.
    Key(SDLK_TAB);
    EXPECT_EQ(Focused(), &a);
    EXPECT_TRUE(a.HasFocus());
    Key(SDLK_TAB);
    EXPECT_EQ(Focused(), &b) << "a disabled button takes no focus";
    Key(SDLK_RETURN);
    EXPECT_EQ(second, 1);
    Key(SDLK_TAB);
    EXPECT_EQ(Focused(), &toggle);
    Key(SDLK_KP_ENTER);
    EXPECT_TRUE(toggle.IsOn()) << "keypad Enter flips a toggle";
    Key(SDLK_TAB);
    EXPECT_EQ(Focused(), &a) << "Tab wraps around";
    Key(SDLK_TAB, KMOD_LSHIFT);
    EXPECT_EQ(Focused(), &toggle) << "Shift+Tab goes back";
    EXPECT_FALSE(b.HasFocus());
    // Moving the focus across a button must not press it, and the disabled one is never reached.
    EXPECT_EQ(first + disabled, 0);
    EXPECT_TRUE(unhandled.empty());
}

TEST_F(KeyboardTest, EnterPressesOnceAndOnlyAKeyboardFocus) {
    int clicks = 0;
    auto& button = AddButton("Go", {0, 0}, clicks);
    app.Frames();
    app.Tap(button.WorldCenter());
    EXPECT_EQ(clicks, 1);
    // The tap before this did click the button but gave it no keyboard focus, so Enter goes unused
    // and lands in unhandled.
    Key(SDLK_RETURN);
    EXPECT_EQ(clicks, 1) << "a button pressed by the mouse does not take the scene's Enter";
    EXPECT_EQ(unhandled, std::vector<SDL_Keycode>{SDLK_RETURN});

    // The same button now gets its focus from the keyboard, so the next Enter is its to use.
    Key(SDLK_TAB);
    // A held Enter: one press, then repeats that must not press again.
    SDL_Event held{};
    held.type = SDL_KEYDOWN;
    held.key.windowID = app.App().WindowId();
    held.key.state = SDL_PRESSED;
    held.key.keysym.sym = SDLK_RETURN;
    SDL_PushEvent(&held);
    // SDL copies an event when it is pushed, so changing the repeat flag here leaves the first
    // queued press as it was. The queue holds one fresh press and two repeats, all read by the
    // same frame.
    held.key.repeat = 1;
    SDL_PushEvent(&held);
    SDL_PushEvent(&held);
    app.Frames();
    // One click from the earlier tap and one from the first Enter. The single unhandled key is the
    // Enter sent before Tab.
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(unhandled.size(), 1u) << "the repeats were still the button's";
}

TEST_F(KeyboardTest, EscapeClosesAnOpenDropdownAndOtherwiseReachesTheScene) {
    auto& dropdown = app.Root().AddChild<Dropdown>("Maps");
    dropdown.SetPosition({0, 300});
    dropdown.AddOptions(std::vector<std::string>{"4A", "5A", "6A"});
    app.Frames();
    app.Tap(dropdown.WorldCenter());
    ASSERT_TRUE(dropdown.IsExpanded());
    Key(SDLK_ESCAPE);
    EXPECT_FALSE(dropdown.IsExpanded());
    EXPECT_TRUE(unhandled.empty()) << "the Escape that closed the list is used";
    // The same key again, now with the list closed: the first Escape must be used up by the list,
    // or the scene would react to it as well.
    Key(SDLK_ESCAPE);
    EXPECT_EQ(unhandled, std::vector<SDL_Keycode>{SDLK_ESCAPE}) << "nothing open: the scene hears it";
    Key(SDLK_F5);
    EXPECT_EQ(unhandled.back(), SDLK_F5);
}

TEST_F(KeyboardTest, ADropdownIsChosenByTabAndEnterAndTabStaysInTheOpenList) {
    int clicks = 0;
    AddButton("Behind", {0, -300}, clicks);
    auto& dropdown = app.Root().AddChild<Dropdown>("Maps");
    dropdown.SetPosition({0, 300});
    dropdown.AddOptions(std::vector<std::string>{"4A", "5A", "6A"});
    std::vector<int> heard;
    dropdown.ValueChanged.Subscribe([&](int v) { heard.push_back(v); });
    app.Frames();

    // The first Tab reaches the button, which was added earlier, and the second reaches the
    // dropdown.
    Key(SDLK_TAB);
    Key(SDLK_TAB);
    ASSERT_EQ(Focused(), &dropdown);
    Key(SDLK_RETURN);
    ASSERT_TRUE(dropdown.IsExpanded());
    ASSERT_NE(Focused(), nullptr);
    EXPECT_EQ(Focused()->Name(), "Item 0") << "the chosen item has the focus";
    // Starting from item 0, four steps round three items visit 1, 2, 0 and 1. Going past the end
    // this way shows that the focus wraps inside the list.
    for (int i = 0; i < 4; ++i) {
        Key(SDLK_TAB);
    }
    EXPECT_EQ(Focused()->Name(), "Item 1") << "Tab goes round the three items, not behind the list";
    Key(SDLK_RETURN);
    EXPECT_FALSE(dropdown.IsExpanded());
    // Listeners receive the zero-based index of the option, and hear it once for one choice.
    EXPECT_EQ(heard, std::vector<int>{1});
    EXPECT_EQ(Focused(), &dropdown) << "the focus comes back to the dropdown";
    EXPECT_EQ(clicks, 0);
}

// ----- Selection in an input field -----

class SelectionTest : public KeyboardTest {
protected:
    // The base class is built first, so the app is there to add the field to; the reference is to
    // a node in the app's tree. The tap at the end puts the focus in the field, so tests can type
    // at once.
    SelectionTest() : field(app.Root().AddChild<InputField>("Name")) {
        field.SetSize({1200, 100});
        app.Frames();
        app.Tap(field.WorldCenter());
    }
    // Sends text rather than key presses, so characters without a key of their own, such as kanji,
    // can be entered.
    void Type(const std::string& text) {
        app.App().Script().TypeText(text);
        app.Frames();
    }

    InputField& field;
};

TEST_F(SelectionTest, ShiftedMovesSelectAndTypingReplaces) {
    Type("霧の夜 fog");
    // Typing leaves the caret at the end, index 7. Three shifted steps move it to 4 while the
    // other end stays at 7.
    Key(SDLK_LEFT, KMOD_LSHIFT);
    Key(SDLK_LEFT, KMOD_LSHIFT);
    Key(SDLK_LEFT, KMOD_LSHIFT);
    EXPECT_EQ(field.SelectedText(), "fog");
    Type("霞");
    EXPECT_EQ(field.GetText(), "霧の夜 霞");
    EXPECT_FALSE(field.HasSelection());

    Key(SDLK_HOME, KMOD_LSHIFT);
    EXPECT_EQ(field.SelectedText(), "霧の夜 霞");
    // After Shift+Home the caret is at 0 and the selection runs to 5. Right goes to the
    // selection's right end, hence 5 and not 1.
    Key(SDLK_RIGHT);
    EXPECT_FALSE(field.HasSelection()) << "an arrow without Shift collapses the selection";
    EXPECT_EQ(field.Caret(), 5u);
    Key(SDLK_HOME);
    Key(SDLK_END, KMOD_LSHIFT);
    // Shift+End selected from 0 to 5; this moves the caret end back to 4, so the last character
    // drops out and survives the Delete.
    Key(SDLK_LEFT, KMOD_LSHIFT);
    EXPECT_EQ(field.SelectedText(), "霧の夜 ");
    Key(SDLK_DELETE);
    EXPECT_EQ(field.GetText(), "霞");
    Key(SDLK_a, KMOD_LCTRL);
    Key(SDLK_BACKSPACE);
    EXPECT_EQ(field.GetText(), "");
    EXPECT_TRUE(unhandled.empty()) << "the field used every key";
}

TEST_F(SelectionTest, CopyCutAndPasteGoThroughTheClipboard) {
    Type("Holmes設定");
    Key(SDLK_LEFT, KMOD_LSHIFT);
    Key(SDLK_LEFT, KMOD_LSHIFT);
    Key(SDLK_c, KMOD_LCTRL);
    // SDL returns a copy that the caller must release with SDL_free, not with free or delete.
    char* copied = SDL_GetClipboardText();
    EXPECT_STREQ(copied, "設定");
    SDL_free(copied);
    EXPECT_EQ(field.GetText(), "Holmes設定") << "copying changes nothing";

    Key(SDLK_HOME);
    Key(SDLK_RIGHT, KMOD_LSHIFT);
    // Cutting removes the H and puts it on the clipboard in place of the copied kanji, which the
    // paste at the end proves.
    Key(SDLK_x, KMOD_LCTRL);
    EXPECT_EQ(field.GetText(), "olmes設定");
    Key(SDLK_END);
    Key(SDLK_v, KMOD_LCTRL);
    EXPECT_EQ(field.GetText(), "olmes設定H");

    // A paste replaces the selection and keeps to the limit, the selection's room included.
    field.SetCharacterLimit(6);
    // All the old text is selected, so its room counts as free and the four characters fit under
    // the limit of 6.
    SDL_SetClipboardText("夜霧の街");
    Key(SDLK_a, KMOD_LCTRL);
    Key(SDLK_v, KMOD_LCTRL);
    EXPECT_EQ(field.GetText(), "夜霧の街");
    // Nothing is selected now and 4 of 6 places are taken, so the paste is cut to its first two
    // characters instead of being refused.
    Key(SDLK_v, KMOD_LCTRL);
    EXPECT_EQ(field.GetText(), "夜霧の街夜霧");
}

TEST_F(SelectionTest, DragAndDoublePressSelect) {
    Type("night fog 霧の夜");
    // Turns a character index into a canvas point for the pointer: the caret's x, and the middle
    // of its two vertical ends, mapped through the text's world transform.
    const auto at = [&](std::size_t index) {
        const glm::vec3 caret = field.TextComponent().CaretAt(index);
        const glm::vec2 local{caret.x, (caret.y + caret.z) / 2};
        return Affine2D::Apply(field.TextComponent().Geometry().world, local);
    };
    // Caret positions lie between characters, so 1 to 4 covers the second, third and fourth
    // letters.
    app.App().Script().Drag(at(1), at(4));
    EXPECT_EQ(field.SelectedText(), "igh");

    app.Tap(at(7));
    EXPECT_FALSE(field.HasSelection()) << "a single press places the caret";
    app.Tap(at(7));
    EXPECT_EQ(field.SelectedText(), "fog") << "a second press at once selects the word";
    // Lets enough time pass that the next press counts as a first one and not as a continuation of
    // the last two.
    app.Frames(40);
    // Index 10 is the boundary between the space and the kanji; 4 units to the right puts the
    // press on the kanji itself.
    app.Tap(at(10) + glm::vec2(4, 0));
    app.Tap(at(10) + glm::vec2(4, 0));
    EXPECT_EQ(field.SelectedText(), "霧") << "the kanji ends where the kana begins";
    int clicks = 0;
    auto& next = AddButton("Next", {0, -300}, clicks);
    Key(SDLK_TAB);
    EXPECT_FALSE(field.IsFocused()) << "Tab leaves the field";
    EXPECT_EQ(Focused(), &next);
}

}  // namespace
}  // namespace Whitmoor::Platform::Engine
