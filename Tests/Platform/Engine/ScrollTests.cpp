/*
 * Checks page snapping in a ScrollArea and row reuse in a RecyclingList. PageSnapTest sets up four
 * pages side by side and records each page the area reports as settled; its tests drag or jump and
 * then run frames until the motion has ended. The list test counts the rows its factory makes
 * while it jumps and drags through ten thousand items, and checks that the rows shown carry the
 * right text and position.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/Engine/UI/RecyclingList.h"
#include "Platform/Engine/UI/ScrollArea.h"
#include "Platform/Engine/UI/Text.h"
#include "Tests/Platform/Engine/HeadlessApp.h"

namespace Whitmoor::Platform::Engine {
namespace {

using Testing::HeadlessApp;

class PageSnapTest : public ::testing::Test {
protected:
    // The app must be declared before pages, because members are built in that order and this
    // initializer already uses the app.
    PageSnapTest() : pages(app.Root().AddChild<ScrollArea>("Pages")) {
        pages.SetSize({600, 300});
        pages.SetVertical(false);
        pages.SetPageSnap(true);
        // One page is as wide as the viewport, so the offset runs from 0 to 2400 - 600 = 1800 over
        // pages 0 to 3.
        pages.Content().SetSize({600 * 4, 300});
        pages.PageSettled.Subscribe([this](int page) { settled.push_back(page); });
        app.Frames();
    }
    // Runs enough frames for a snap or glide to finish, so that the page and offset checked
    // afterwards are final.
    void Settle() { app.Frames(90); }

    HeadlessApp app;
    ScrollArea& pages;
    std::vector<int> settled;
};

TEST_F(PageSnapTest, ASlowDragGoesToTheNearestPage) {
    const glm::vec2 centre = pages.WorldCenter();
    // 40% of a page, slowly: back to page 0. 60%: on to page 1.
    app.App().Script().Drag(centre, centre - glm::vec2(240, 0), 40);
    app.Frames(10);
    Settle();
    EXPECT_EQ(pages.CurrentPage(), 0);
    app.App().Script().Drag(centre, centre - glm::vec2(360, 0), 60);
    app.Frames(10);
    Settle();
    EXPECT_EQ(pages.CurrentPage(), 1);
    EXPECT_FLOAT_EQ(pages.ScrollOffset().x, 600.0f) << "settled exactly on the page";
    // Falling back to page 0 is reported too, although the page did not change.
    EXPECT_EQ(settled, (std::vector<int>{0, 1}));
}

TEST_F(PageSnapTest, AQuickSwipeTurnsOnePage) {
    const glm::vec2 centre = pages.WorldCenter();
    // 150 is a quarter of a page, so by distance alone it would fall back. Done in 3 steps instead
    // of 40, its speed is what turns the page.
    app.App().Script().Drag(centre, centre - glm::vec2(150, 0), 3);
    Settle();
    EXPECT_EQ(pages.CurrentPage(), 1) << "a short fast flick still turns the page";
    app.App().Script().Drag(centre, centre + glm::vec2(150, 0), 3);
    Settle();
    EXPECT_EQ(pages.CurrentPage(), 0);
}

TEST_F(PageSnapTest, GoToPageJumpsOrGlides) {
    pages.GoToPage(3, false);
    EXPECT_EQ(pages.CurrentPage(), 3);
    EXPECT_EQ(settled, (std::vector<int>{3})) << "a jump settles at once";
    pages.GoToPage(1, true);
    app.Frames();
    EXPECT_EQ(settled.size(), 1u) << "a glide takes some frames";
    Settle();
    EXPECT_EQ(settled, (std::vector<int>{3, 1}));
    // Page 1 is at offset 600 of the 1800 that can be scrolled, hence a third and not a quarter.
    EXPECT_FLOAT_EQ(pages.NormalizedPosition().x, 1.0f / 3.0f);
    pages.GoToPage(9, false);
    EXPECT_EQ(pages.CurrentPage(), 3) << "clamped to the last page";
}

// Ten thousand rows: only those in view exist, and they are bound to the items they show.
TEST(RecyclingListTest, MakesOnlyTheRowsInView) {
    HeadlessApp app;
    auto& list = app.Root().AddChild<RecyclingList>("List", 100.0f);
    list.SetSize({600, 550});
    int made = 0;
    // Runs when the list needs one more row, not once for every item, so the counter shows how
    // well rows are reused.
    list.SetRowFactory([&made] {
        ++made;
        auto row = std::make_shared<Text>("Row");
        row->SetBlocksPointer(true);
        return std::static_pointer_cast<Node>(row);
    });
    // Called to give a row the item it now shows. It must set everything that depends on the
    // index, since a reused row still carries its former text. The cast relies on the factory
    // making nothing but Text.
    list.SetRowBinder(
        [](Node& row, std::size_t index) { static_cast<Text&>(row).SetText(std::to_string(index)); });
    list.SetCount(10000);
    app.Frames();
    // Integer division gives 5, so at most 7 rows may exist.
    const std::size_t most = 550 / 100 + 2;  // the rows in view, with a part row at each end
    EXPECT_LE(list.CreatedRowCount(), most);
    EXPECT_EQ(static_cast<std::size_t>(made), list.CreatedRowCount());

    list.JumpTo(5000);
    app.Frames();
    ASSERT_NE(list.RowFor(5000), nullptr);
    EXPECT_EQ(static_cast<Text*>(list.RowFor(5000))->GetText(), "5000");
    // Two rows above the top of the view, so its row must have been given to another item.
    EXPECT_EQ(list.RowFor(4998), nullptr);
    EXPECT_NEAR(list.RowFor(5000)->WorldPointAt({0.5f, 1.0f}).y, list.WorldPointAt({0.5f, 1.0f}).y, 0.01f)
        << "item 5000 is at the top of the view";

    // A drag through the list reuses rows instead of making more.
    const glm::vec2 centre = list.WorldCenter();
    app.App().Script().Drag(centre, centre + glm::vec2(0, 400), 20);
    app.Frames(60);
    // The content is 10000 x 100 = 1,000,000 units tall, so the offset cannot pass 1,000,000 - 550
    // = 999,450. The last item therefore cannot reach the top of the view; it stops with its lower
    // edge on the view's.
    list.JumpTo(9999);
    app.Frames();
    EXPECT_LE(list.CreatedRowCount(), most);
    ASSERT_NE(list.RowFor(9999), nullptr) << "the last item is reachable";
    EXPECT_EQ(static_cast<Text*>(list.RowFor(9999))->GetText(), "9999");
    EXPECT_NEAR(list.RowFor(9999)->WorldPointAt({0.5f, 0.0f}).y, list.WorldPointAt({0.5f, 0.0f}).y, 0.01f)
        << "the list ends at its last row";
}

}  // namespace
}  // namespace Whitmoor::Platform::Engine
