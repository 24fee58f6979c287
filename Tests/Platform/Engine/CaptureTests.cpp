/*
 * Renders small scenes offscreen and reads the finished frame back as pixels. In both tests a node
 * is added under the canvas, a frame is run so that it is drawn, and CaptureFrame hands over a
 * surface that PixelAt samples. The first test also writes the frame to an image file and loads it
 * again.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <SDL2/SDL_image.h>

#include "Platform/Engine/Core/Affine2D.h"
#include "Platform/Engine/Render/ScreenCapture.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/Text.h"
#include "Tests/Platform/Engine/HeadlessApp.h"

namespace Whitmoor::Platform::Engine {
namespace {

// The pitch is in bytes and may include padding, so dividing by 4 gives the row stride in 32-bit
// pixels. The mask drops the top byte, leaving a value to compare with 0xRRGGBB. The surface must
// hold four bytes per pixel.
Uint32 PixelAt(SDL_Surface* surface, int x, int y) {
    return static_cast<const Uint32*>(surface->pixels)[y * (surface->pitch / 4) + x] & 0x00FFFFFFu;
}

TEST(ScreenCaptureTest, ReadsTheFrameAtScreenSizeWithTheCanvasLetterboxed) {
    Testing::HeadlessApp app({800, 800});
    auto& red = app.Root().AddChild<Image>("Red");
    red.Stretch();
    red.SetColor(Color::FromBytes(255, 0, 0));
    app.Frames();
    SurfacePtr frame = app.App().CaptureFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->w, 800);
    EXPECT_EQ(frame->h, 800);
    EXPECT_EQ(PixelAt(frame.get(), 400, 400), 0xFF0000u) << "the canvas is drawn";
    // The scale is 800 / 1920, so the canvas is 450 pixels tall and leaves bars of (800 - 450) / 2
    // = 175 rows; row 10 is inside the upper one.
    EXPECT_EQ(PixelAt(frame.get(), 400, 10), 0x000000u) << "with a bar above it (800 x 450 canvas)";

    const auto path = app.Folder() / "shot.png";
    ASSERT_TRUE(app.App().SaveScreenshot(path));
    SurfacePtr loaded(IMG_Load(path.c_str()));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->w, 800);
}

TEST(ScreenCaptureTest, JapaneseAndEnglishTextIsDrawn) {
    Testing::HeadlessApp app({960, 540});
    auto& text = app.Root().AddChild<Text>("Label", "設定 Settings");
    text.SetSize({1600, 200});
    text.SetFontSize(120);
    text.SetColor(Color::White());
    app.Frames();
    SurfacePtr frame = app.App().CaptureFrame();
    ASSERT_NE(frame, nullptr);
    // Count lit pixels in the left (Japanese) and right (English) halves of the text's row.
    int japanese = 0;
    int english = 0;
    // Index 2 counts characters, not UTF-8 bytes: it is the caret position just after the second
    // kanji. It is mapped from the text's own space to the canvas and then to pixels, to be
    // comparable with x below.
    const glm::vec3 split = text.CaretAt(2);
    const glm::vec2 splitPixel = app.App().GetRenderer().Scaler().CanvasToPixel(
        Affine2D::Apply(text.Geometry().world, {split.x, split.y}));
    // At scale 0.5 the text's 200-unit box covers 100 rows around row 270, that is 220 to 320, so
    // this band holds it with room to spare.
    for (int y = 200; y < 340; ++y) {
        for (int x = 0; x < frame->w; ++x) {
            // The text is white, so its lowest colour byte alone tells lit pixels from the dark
            // background.
            if ((PixelAt(frame.get(), x, y) & 0xFF) > 128) {
                (x < splitPixel.x ? japanese : english)++;
            }
        }
    }
    EXPECT_GT(japanese, 800) << "the two kanji are drawn";
    EXPECT_GT(english, 800) << "the English word is drawn";
}

}  // namespace
}  // namespace Whitmoor::Platform::Engine
