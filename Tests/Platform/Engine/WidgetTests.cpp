/*
 * Plays taps, drags and key presses into widgets in a HeadlessApp and checks both the state they
 * end in and the events they raised. A test builds its own app, adds widgets under the root and
 * subscribes handlers that record what they hear, in order. Input goes through the app, as a
 * user's would, and frames are run where a widget needs them to catch up. The setters that end in
 * WithoutNotify must change the state and add nothing to those records.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "Platform/Engine/Core/Utf8.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Dropdown.h"
#include "Platform/Engine/UI/InputField.h"
#include "Platform/Engine/UI/Slider.h"
#include "Platform/Engine/UI/Toggle.h"
#include "Platform/Engine/UI/ToggleGroup.h"
#include "Tests/Platform/Engine/HeadlessApp.h"

namespace Whitmoor::Platform::Engine {
namespace {

using Testing::HeadlessApp;

// ----- Toggles -----

struct GroupCase {
    const char* name;
    bool allowSwitchOff;
    std::vector<int> taps;       // toggle indexes tapped in turn
    std::vector<bool> expected;  // which are on at the end
};

class ToggleGroupTest : public ::testing::TestWithParam<GroupCase> {};

TEST_P(ToggleGroupTest, KeepsOneOnUnlessAllowedOff) {
    const auto& c = GetParam();
    HeadlessApp app;
    auto& group = app.Root().AddChild<ToggleGroup>("Group");
    group.SetAllowSwitchOff(c.allowSwitchOff);
    std::vector<Toggle*> toggles;
    for (int i = 0; i < 3; ++i) {
        auto& toggle = app.Root().AddChild<Toggle>("T" + std::to_string(i), "t");
        // Centres 100 apart, so that a tap on one toggle does not land on the next.
        toggle.SetPosition({0, 200.0f - 100.0f * static_cast<float>(i)});
        toggle.SetGroup(&group);
        toggles.push_back(&toggle);
    }
    // Toggle 0 is on before the taps begin, so the expected states start from there.
    toggles[0]->SetIsOn(true);
    app.Frames();
    for (const int tap : c.taps) {
        app.Tap(toggles[static_cast<std::size_t>(tap)]->WorldCenter());
    }
    for (std::size_t i = 0; i < toggles.size(); ++i) {
        EXPECT_EQ(toggles[i]->IsOn(), c.expected[i]) << "toggle " << i;
    }
}

// With switching off allowed, one tap on toggle 0 leaves none on; without it, even two taps on the
// one that is on change nothing.
INSTANTIATE_TEST_SUITE_P(Cases, ToggleGroupTest,
                         ::testing::Values(GroupCase{"SwitchesOver", false, {1}, {false, true, false}},
                                           GroupCase{
                                               "TappingTheOnOneKeepsIt", false, {0, 0}, {true, false, false}},
                                           GroupCase{"LastOneWins", false, {2, 1}, {false, true, false}},
                                           GroupCase{"MayAllBeOff", true, {0}, {false, false, false}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ToggleGroupEvents, OneChangeRaisesOneOffAndOneOn) {
    HeadlessApp app;
    auto& group = app.Root().AddChild<ToggleGroup>("Group");
    auto& a = app.Root().AddChild<Toggle>("A");
    auto& b = app.Root().AddChild<Toggle>("B");
    a.SetGroup(&group);
    b.SetGroup(&group);
    std::vector<std::string> heard;
    a.ValueChanged.Subscribe([&](bool on) { heard.push_back(on ? "A on" : "A off"); });
    b.ValueChanged.Subscribe([&](bool on) { heard.push_back(on ? "B on" : "B off"); });
    // The handlers are subscribed before these frames, or the first "A on" would go unheard.
    app.Frames();  // the group turns its first toggle on when it starts
    EXPECT_EQ(heard, (std::vector<std::string>{"A on"}));
    // The old toggle goes off before the new one comes on, so a handler never hears of two being
    // on at once.
    b.SetIsOn(true);
    EXPECT_EQ(heard, (std::vector<std::string>{"A on", "A off", "B on"}));
    // The group's rule still holds without events: B goes off silently.
    a.SetIsOnWithoutNotify(true);
    EXPECT_TRUE(a.IsOn());
    EXPECT_FALSE(b.IsOn());
    EXPECT_EQ(heard.size(), 3u) << "no events without notify";
}

// ----- Slider -----

TEST(SliderTest, PressesAndDragsSetTheValueAlongTheTrack) {
    HeadlessApp app;
    auto& slider = app.Root().AddChild<Slider>("Volume");
    slider.SetSize({448, 48});  // a 400-unit handle track inside 24-unit ends
    std::vector<float> heard;
    slider.ValueChanged.Subscribe([&](float v) { heard.push_back(v); });
    struct Case {
        float along;  // 0..1 of the handle track
        float value;
    };
    // Presses in the end caps, past the track's ends, clamp.
    for (const Case c : {Case{0.25f, 0.25f}, Case{0.75f, 0.75f}, Case{-0.02f, 0.0f}, Case{1.02f, 1.0f}}) {
        // The track's left end, as a share of the slider's width. Offsets from it are in track
        // units: -0.02 is 8 units left of it and 1.02 is 8 past the right end, both still inside
        // the 24-unit ends.
        const glm::vec2 left = slider.WorldPointAt({24.0f / 448.0f, 0.5f});
        app.Tap(left + glm::vec2(400.0f * c.along, 0.0f));
        EXPECT_NEAR(slider.Value(), c.value, 0.01f) << "pressed at " << c.along;
    }
    // One event for each of the four presses, so letting go raises no second one.
    EXPECT_EQ(heard.size(), 4u);

    slider.SetWholeNumbers(true);
    slider.SetRange(0, 1);
    // The drag runs from (0.9 * 448 - 24) / 400 = 0.95 to 0.16 along the track, so the rounded
    // value goes from 1 to 0.
    app.App().Script().Drag(slider.WorldPointAt({0.9f, 0.5f}), slider.WorldPointAt({0.2f, 0.5f}), 4);
    EXPECT_EQ(slider.Value(), 0.0f) << "a switch snaps to whole numbers";
    slider.SetValueWithoutNotify(7.0f);
    EXPECT_EQ(slider.Value(), 1.0f) << "clamped to the range";
}

// ----- Dropdown -----

TEST(DropdownTest, ChoosingAnItemSetsTheValueAndShownText) {
    HeadlessApp app;
    auto& dropdown = app.Root().AddChild<Dropdown>("Maps");
    dropdown.SetPosition({0, 300});
    dropdown.AddOptions(std::vector<std::string>{"4A", "4B", "5A"});
    std::vector<int> heard;
    dropdown.ValueChanged.Subscribe([&](int v) { heard.push_back(v); });
    // The first option is shown without being chosen, and no event is raised for it: the record
    // below holds just the later choice.
    EXPECT_EQ(dropdown.ShownText(), "4A");

    app.Tap(dropdown.WorldCenter());
    ASSERT_TRUE(dropdown.IsExpanded());
    // Items are named by their index from 0, so "Item 2" is the third option, 5A. The list has to
    // be open before the search.
    Node* item = app.Root().Find("Item 2");
    ASSERT_NE(item, nullptr);
    app.Tap(item->WorldCenter());
    EXPECT_EQ(dropdown.Value(), 2);
    EXPECT_EQ(dropdown.ShownText(), "5A");
    EXPECT_EQ(dropdown.Caption().GetText(), "5A");
    EXPECT_EQ(heard, (std::vector<int>{2}));
    // The list may take until the next frames to close, so that is checked after them, while the
    // value and text are right at once.
    app.Frames();
    EXPECT_FALSE(dropdown.IsExpanded());

    // A press outside the open list closes it and changes nothing.
    app.Tap(dropdown.WorldCenter());
    ASSERT_TRUE(dropdown.IsExpanded());
    app.Tap({100, 100});
    app.Frames();
    EXPECT_FALSE(dropdown.IsExpanded());
    EXPECT_EQ(dropdown.Value(), 2);

    // Putting the value back without notice (a cancelled language change).
    dropdown.SetValueWithoutNotify(0);
    EXPECT_EQ(dropdown.ShownText(), "4A");
    EXPECT_EQ(heard.size(), 1u);
}

// ----- Input field -----

class InputFieldTest : public ::testing::Test {
protected:
    // field refers to a widget that app owns, so app has to be declared first. The handlers record
    // each change and each end of editing for the tests to read.
    InputFieldTest() : field(app.Root().AddChild<InputField>("Name")) {
        field.ValueChanged.Subscribe([this](const std::string& text) { changes.push_back(text); });
        field.EditEnded.Subscribe([this](const EditEnd& end) { ends.push_back(end); });
        app.Frames();
    }
    void Focus() { app.Tap(field.WorldCenter()); }
    // Goes to the focused widget, so Focus comes first. The frames let the field take the text in
    // before the test looks at it; Key works the same way.
    void Type(const std::string& text) {
        app.App().Script().TypeText(text);
        app.Frames();
    }
    void Key(SDL_Keycode key) {
        app.App().Script().PressKey(key);
        app.Frames();
    }

    HeadlessApp app;
    InputField& field;
    std::vector<std::string> changes;
    std::vector<EditEnd> ends;
};

TEST_F(InputFieldTest, TypesDeletesAndSubmits) {
    Focus();
    ASSERT_TRUE(field.IsFocused());
    Type("Holmes");
    Type("設定");
    EXPECT_EQ(field.GetText(), "Holmes設定");
    // Removes the whole last character, though it is three bytes long. The left arrow then steps
    // over the remaining Japanese one, so X lands between it and the s.
    Key(SDLK_BACKSPACE);
    Key(SDLK_LEFT);
    Type("X");
    EXPECT_EQ(field.GetText(), "HolmesX設");
    Key(SDLK_RETURN);
    EXPECT_FALSE(field.IsFocused());
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].reason, EditEndReason::Submit);
    EXPECT_EQ(ends[0].text, "HolmesX設");
}

TEST_F(InputFieldTest, EndsWithCancelOrLostFocus) {
    Focus();
    Type("a");
    Key(SDLK_ESCAPE);
    Focus();
    // A press elsewhere takes the focus away and ends the edit with the text as it stands. The a
    // typed before Escape is still there.
    app.Tap({50, 50});  // somewhere else
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0].reason, EditEndReason::Cancel);
    EXPECT_EQ(ends[1].reason, EditEndReason::LostFocus);
    EXPECT_EQ(ends[1].text, "a");
}

TEST_F(InputFieldTest, TheLimitCountsUtf16Units) {
    field.SetCharacterLimit(5);
    Focus();
    // Counted in code points, both emoji would fit, 3 + 2 = 5; in UTF-16 units they would need 7.
    Type("abc😀😀");  // the first emoji fills units 4 and 5; the second does not fit
    EXPECT_EQ(field.GetText(), "abc😀");
    Type("d");
    EXPECT_EQ(field.GetText(), "abc😀");
}

TEST_F(InputFieldTest, AChangeHandlerCanPutThePreviousTextBack) {
    // The name rule: at most 4 units and no line break, else the last accepted text comes back.
    std::string previous;
    field.ValueChanged.Subscribe([&](const std::string& text) {
        if (text.find('\n') != std::string::npos || Utf8::Utf16Length(text) > 4) {
            // Sets the text from inside its own change event. This settles even if SetText raises
            // the event again, because the text put back has already passed the rule.
            field.SetText(previous);
        } else {
            previous = text;
        }
    });
    Focus();
    Type("abcd");
    Type("e");
    EXPECT_EQ(field.GetText(), "abcd") << "the fifth character was put back";
    EXPECT_EQ(field.TextComponent().GetText(), "abcd") << "and the field shows what was put back";
    Type("\n");
    EXPECT_EQ(field.GetText(), "abcd");
    // The caret still stands at the end after the text was put back, so this takes the d.
    Key(SDLK_BACKSPACE);
    EXPECT_EQ(field.GetText(), "abc");
}

TEST_F(InputFieldTest, ImeCompositionShowsUntilCommitted) {
    Focus();
    Type("名");
    app.App().Script().Compose("まえ", 2);
    app.Frames();
    EXPECT_EQ(field.GetText(), "名") << "a composition is not yet text";
    EXPECT_EQ(field.TextComponent().GetText(), "名まえ") << "but it shows at the caret";
    Key(SDLK_RETURN);
    EXPECT_TRUE(field.IsFocused()) << "Enter belongs to the IME while composing";
    // The composition is cleared before the finished text arrives, so the unfinished characters do
    // not remain beside it.
    app.App().Script().Compose("", 0);
    Type("前");
    EXPECT_EQ(field.GetText(), "名前");
    EXPECT_EQ(field.TextComponent().GetText(), "名前");
}

TEST_F(InputFieldTest, DigitsOnlyKeepsDigits) {
    field.SetContent(InputContent::Digits);
    Focus();
    // Characters that are not digits are dropped and the rest kept, and the last change heard
    // already carries the filtered text.
    Type("1a2-3");
    EXPECT_EQ(field.GetText(), "123");
    EXPECT_EQ(changes.back(), "123");
}

}  // namespace
}  // namespace Whitmoor::Platform::Engine
