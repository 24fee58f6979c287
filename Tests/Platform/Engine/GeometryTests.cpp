/*
 * Checks the arithmetic that places things on screen, without looking at pixels. The first part
 * feeds window sizes to a CanvasScaler and compares the scale and the mapped corners with worked
 * values for a 1920 x 1080 canvas. The second part builds small node trees in a headless app and
 * asks the nodes for world points, opacity and activity, which combine their own settings with
 * those of their parents.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/Engine/Render/CanvasScaler.h"
#include "Platform/Engine/Scene/Node.h"
#include "Tests/Platform/Engine/HeadlessApp.h"

namespace Whitmoor::Platform::Engine {
namespace {

// Compares the two coordinates separately, so a failure names the axis that is off, with the text
// in what telling which point it was.
void ExpectNear(glm::vec2 actual, glm::vec2 expected, const std::string& what, float tolerance = 0.01f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

struct ScalerCase {
    const char* name;
    glm::ivec2 output;
    float scale;
    glm::vec2 offset;  // where the canvas's top-left corner lands, in pixels
};

class CanvasScalerTest : public ::testing::TestWithParam<ScalerCase> {};

TEST_P(CanvasScalerTest, FitsTheCanvasAndLetterboxes) {
    const auto& c = GetParam();
    CanvasScaler scaler;
    scaler.SetOutputSize(c.output);
    EXPECT_NEAR(scaler.Scale(), c.scale, 1e-4f);
    // Canvas y grows upwards and pixel y downwards, so the canvas's top-left corner is (0, 1080)
    // while its pixel is the letterbox offset itself.
    ExpectNear(scaler.CanvasToPixel({0, 1080}), c.offset, "top-left corner");
    ExpectNear(scaler.CanvasToPixel({1920, 0}), c.offset + glm::vec2(1920, 1080) * c.scale,
               "bottom-right corner");
    ExpectNear(scaler.PixelToCanvas(scaler.CanvasToPixel({333, 777})), {333, 777}, "round trip");
}

INSTANTIATE_TEST_SUITE_P(Outputs, CanvasScalerTest,
                         ::testing::Values(ScalerCase{"Laptop", {1280, 720}, 2.0f / 3.0f, {0, 0}},
                                           ScalerCase{"Reference", {1920, 1080}, 1.0f, {0, 0}},
                                           ScalerCase{
                                               "Square", {1000, 1000}, 1000.0f / 1920.0f, {0, 218.75f}},
                                           ScalerCase{"WidePhone", {2400, 1080}, 1.0f, {240, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Anchors, pivot, position, size, scale and rotation place a node as the UI layouts expect.
TEST(NodeGeometry, AnchorsPivotAndPositionPlaceTheRectangle) {
    Testing::HeadlessApp app;
    auto& panel = app.Root().AddChild<Node>("Panel");
    panel.SetAnchor({1.0f, 0.0f});  // bottom-right corner of the canvas
    panel.SetPivot({1.0f, 0.0f});
    panel.SetPosition({-20.0f, 30.0f});
    panel.SetSize({400.0f, 200.0f});
    // The anchor is at (1920, 0) and the position moves the pivot to (1900, 30). The pivot is the
    // panel's own lower-right corner, so the panel reaches 400 to the left and 200 up from there.
    ExpectNear(panel.WorldPointAt({0, 0}), {1500, 30}, "lower-left corner");
    ExpectNear(panel.WorldPointAt({1, 1}), {1900, 230}, "upper-right corner");

    auto& fill = panel.AddChild<Node>("Fill");
    // The insets are left, bottom, right and top: 400 - 10 - 30 = 360 wide and 200 - 20 - 40 = 140
    // tall, starting at (1500 + 10, 30 + 20).
    fill.Stretch({10, 20, 30, 40});
    EXPECT_EQ(fill.RectSize(), glm::vec2(360, 140));
    ExpectNear(fill.WorldPointAt({0, 0}), {1510, 50}, "stretched child keeps its insets");

    auto& turned = panel.AddChild<Node>("Turned");
    turned.SetSize({100, 50});
    turned.SetRotationZ(90.0f);
    turned.SetScale(2.0f);
    // The centre stays, the long side now runs up the canvas.
    ExpectNear(turned.WorldCenter(), {1700, 130}, "centre");
    // Half the width is 50, doubled by the scale to 100. The quarter turn points it upwards from
    // the centre, so y goes from 130 to 230 and x stays.
    ExpectNear(turned.WorldPointAt({1, 0.5f}), {1700, 230}, "right edge turned up");

    // SetWorldPosition puts the pivot on the point, whatever the parent's placement.
    auto& marker = turned.AddChild<Node>("Marker");
    // The parent is turned and doubled in size, so the setter has to undo both to find the local
    // position.
    marker.SetWorldPosition({1650, 100});
    ExpectNear(marker.WorldCenter(), {1650, 100}, "pivot on the asked point", 0.05f);
}

TEST(NodeGeometry, OpacityAndActivityMultiplyDownTheTree) {
    Testing::HeadlessApp app;
    auto& group = app.Root().AddChild<Node>("Group");
    auto& child = group.AddChild<Node>("Child");
    group.SetOpacity(0.5f);
    child.SetOpacity(0.5f);
    EXPECT_FLOAT_EQ(child.EffectiveOpacity(), 0.25f);
    group.SetActive(false);
    // The child's own flag is untouched by the parent; the hierarchy query is what takes the
    // parent into account.
    EXPECT_FALSE(child.IsActiveInHierarchy());
    EXPECT_TRUE(child.IsActiveSelf());
}

}  // namespace
}  // namespace Whitmoor::Platform::Engine
