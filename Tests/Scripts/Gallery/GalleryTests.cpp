/*
 * Loads the gallery scene in a headless app, operates it through scripted taps, keys, wheel turns
 * and drags, and reads the state of the widgets afterwards. The fixture gives each test a newly
 * loaded scene, and nodes are found by name, so renaming one in the scene breaks the tests that
 * look it up. Input and movement take effect as frames run, which is why frames are counted out
 * between a step and its check.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Platform/Engine/Scene/Scene.h"
#include "Platform/Engine/Scene/SceneManager.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/RecyclingList.h"
#include "Platform/Engine/UI/Slider.h"
#include "Platform/Engine/UI/Text.h"
#include "Platform/Engine/UI/Toggle.h"
#include "Scripts/Gallery/BoardGallery.h"
#include "Scripts/Gallery/GalleryScene.h"
#include "Tests/Platform/Engine/HeadlessApp.h"

namespace Whitmoor::Scripts::Gallery {
namespace {

using namespace Platform::Engine;
using Platform::Engine::Testing::HeadlessApp;

class GalleryTest : public ::testing::Test {
protected:
    GalleryTest() {
        GalleryScene::Register(app.App().Scenes());
        app.App().Scenes().LoadScene(std::string(GalleryScene::Name));
        app.Frames(2);
    }
    template <class T>
    T& Get(const std::string& name) {
        // A node of another type becomes null here, so a widget that changed its type is reported
        // by name.
        auto* node = dynamic_cast<T*>(app.App().Scenes().Find(name));
        EXPECT_NE(node, nullptr) << name;
        return *node;
    }

    HeadlessApp app;
};

// The gallery runs headless and writes its picture beside the test for people to look at.
TEST_F(GalleryTest, RunsHeadlessAndWritesAScreenshot) {
    app.Frames(120);
    EXPECT_TRUE(app.App().SaveScreenshot(std::filesystem::current_path() / "gallery.png"));
}

// No text is wider or taller than its box, and nothing sticks out of its panel: "100%" on one
// line, the emoji row inside the toggles' panel.
TEST_F(GalleryTest, TextsFitTheirBoxesAndWidgetsTheirPanels) {
    // The full value gives the longest label, so the fit is checked at its tightest.
    Get<Slider>("MusicSlider").SetValue(1.0f);
    app.Frames();
    EXPECT_EQ(Get<Text>("MusicValue").GetText(), "100%");
    auto& canvas = *app.App().Scenes().Current()->Roots().front();
    for (const char* name :
         {"Buttons", "Toggles", "Sliders", "Texts", "Inputs", "Images", "Pages", "List", "Grid"}) {
        Node& panel = *canvas.Find(name);
        const Rect bounds = panel.Geometry().WorldBounds();
        // Only direct children are compared with the panel, with half a unit allowed on each side
        // for rounding.
        for (const auto& child : panel.Children()) {
            const Rect box = child->Geometry().WorldBounds();
            EXPECT_GE(box.x, bounds.x - 0.5f) << name << "/" << child->Name();
            EXPECT_GE(box.y, bounds.y - 0.5f) << name << "/" << child->Name();
            EXPECT_LE(box.x + box.width, bounds.x + bounds.width + 0.5f) << name << "/" << child->Name();
            EXPECT_LE(box.y + box.height, bounds.y + bounds.height + 0.5f) << name << "/" << child->Name();
        }
    }
    for (Text* text : canvas.FindAllOfType<Text>()) {
        // A hidden or empty text shows nothing that could be cut, and TypedText is left out by
        // name.
        if (!text->IsActiveInHierarchy() || text->GetText().empty() || text->Name() == "TypedText") {
            continue;
        }
        const glm::vec2 size = text->PreferredSize();
        const Rect box = text->Geometry().rect;
        EXPECT_LE(size.x, box.width + 0.5f) << text->Name() << ": \"" << text->GetText() << "\" is cut";
        // A line's leading may pass a tight box; a second line may not.
        EXPECT_LE(size.y, box.height + text->FontSize() * 0.6f)
            << text->Name() << ": \"" << text->GetText() << "\" wraps";
    }
}

TEST_F(GalleryTest, TheEmojiCheckShowsAndHidesTheEmoji) {
    auto& check = Get<Toggle>("EmojiToggle");
    auto& emoji = Get<Text>("Emoji");
    ASSERT_TRUE(check.IsOn());
    EXPECT_TRUE(emoji.IsActiveInHierarchy());
    // Tap has taken effect when it returns, so the state can be read without running further
    // frames.
    app.Tap(check.WorldCenter());
    EXPECT_FALSE(check.IsOn());
    EXPECT_FALSE(emoji.IsActiveInHierarchy());
    app.Tap(check.WorldCenter());
    EXPECT_TRUE(emoji.IsActiveInHierarchy());
}

// The list stays where the wheel or a drag leaves it: no demo moves it back.
TEST_F(GalleryTest, TheRecyclingListScrollsByWheelAndDrag) {
    app.App().SetDrawFrames(false);
    auto& list = Get<RecyclingList>("RecyclingList");
    const float start = list.Scroll().ScrollOffset().y;
    // A negative turn scrolls down, and the offset grows downwards.
    app.App().Script().Scroll(list.WorldCenter(), -3.0f);
    app.Frames(30);
    const float wheeled = list.Scroll().ScrollOffset().y;
    EXPECT_GT(wheeled, start + 32.0f) << "the wheel scrolled down";
    // Another 60 frames without input must not move the list, whether by leftover momentum or by
    // something else in the scene.
    app.Frames(60);
    EXPECT_NEAR(list.Scroll().ScrollOffset().y, wheeled, 1.0f) << "and the list stayed there";

    // World y points up, so adding 150 drags the content upwards and raises the offset.
    app.App().Script().Drag(list.WorldCenter(), list.WorldCenter() + glm::vec2(0, 150), 10);
    app.Frames(60);
    const float dragged = list.Scroll().ScrollOffset().y;
    EXPECT_GT(dragged, wheeled + 100.0f) << "dragging up scrolled further down";
    // Row 0 has left the view, so rows have been scrolled out; the limit on created rows then
    // shows that they were used again.
    EXPECT_GT(list.VisibleRange().first, 0u);
    EXPECT_LE(list.CreatedRowCount(), 5u) << "rows are reused, not made anew";
}

TEST_F(GalleryTest, BoardPagesTurnOnlyOnInputUntilAutoIsOn) {
    app.App().SetDrawFrames(false);
    app.Tap(Get<Node>("BoardButton").WorldCenter());
    app.Frames(2);
    auto* board = app.App().Scenes().Current()->FindFirstOfType<BoardGallery>();
    ASSERT_NE(board, nullptr);
    const int first = board->Page();
    // Two full page intervals at 60 frames a second, long enough for an unwanted turn to show.
    app.Frames(static_cast<int>(BoardGallery::SecondsPerPage * 60 * 2));
    EXPECT_EQ(board->Page(), first) << "the pages stand still by themselves";

    app.App().Script().PressKey(SDLK_RIGHT);
    // A scripted key press needs a frame before it acts, unlike Tap.
    app.Frames();
    EXPECT_EQ(board->Page(), first + 1);
    app.Tap(Get<Node>("NextButton").WorldCenter());
    EXPECT_EQ(board->Page(), first + 2);
    app.App().Script().PressKey(SDLK_LEFT);
    app.Frames();
    EXPECT_EQ(board->Page(), first + 1);

    app.Tap(Get<Toggle>("AutoToggle").WorldCenter());
    ASSERT_TRUE(board->AutoTurn());
    // One interval and two frames of slack: enough for the first turn, too short for a second.
    app.Frames(static_cast<int>(BoardGallery::SecondsPerPage * 60) + 2);
    EXPECT_EQ(board->Page(), first + 2) << "Auto turns one page per interval";
    app.Tap(Get<Toggle>("AutoToggle").WorldCenter());
    // If the timer still ran, these two intervals would turn the pages on from first + 2.
    app.Frames(static_cast<int>(BoardGallery::SecondsPerPage * 60 * 2));
    EXPECT_EQ(board->Page(), first + 2) << "and switched off they stop again";
}

}  // namespace
}  // namespace Whitmoor::Scripts::Gallery
