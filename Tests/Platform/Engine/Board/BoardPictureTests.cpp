/*
 * Draws each gallery map by day and by night without a window, saves the frames as PNG files and
 * measures their colours. The test loads the gallery scene, selects a page, runs some frames and
 * captures the result. Mean then averages the whole frame for the day and night comparison, and a
 * small patch on the selected tile for the warmth check. The page has to be shown and drawn before
 * the capture, and the tile is looked up anew for each page.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <string>

#include "Platform/Engine/Board/BoardMeshes.h"
#include "Platform/Engine/Board/BoardScene.h"
#include "Platform/Engine/Board/BoardTile.h"
#include "Platform/Engine/Board/BoardView.h"
#include "Platform/Engine/Render/Renderer.h"
#include "Platform/Engine/Render/ScreenCapture.h"
#include "Platform/Engine/Scene/SceneManager.h"
#include "Scripts/Gallery/BoardGallery.h"
#include "Tests/Platform/Engine/HeadlessApp.h"

namespace Whitmoor::Platform::Engine::Board {
namespace {

using Scripts::Gallery::BoardGallery;

struct Rgb {
    double r = 0, g = 0, b = 0;
    // These are the Rec. 709 weights, applied directly to the 0 to 255 channel values. They add up
    // to 1, so a white frame gives 255.
    double Luminance() const { return 0.2126 * r + 0.7152 * g + 0.0722 * b; }
};

// Expects 32-bit pixels with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. The area
// is clipped to the surface; if nothing remains, the result is black.
Rgb Mean(SDL_Surface* surface, SDL_Rect area) {
    Rgb sum;
    int count = 0;
    for (int y = std::max(0, area.y); y < std::min(surface->h, area.y + area.h); ++y) {
        for (int x = std::max(0, area.x); x < std::min(surface->w, area.x + area.w); ++x) {
            // The pitch is in bytes and may exceed the visible width, so it is divided by 4 to
            // step in whole pixels.
            const Uint32 p = static_cast<const Uint32*>(surface->pixels)[y * (surface->pitch / 4) + x];
            sum.r += (p >> 16) & 0xFF;
            sum.g += (p >> 8) & 0xFF;
            sum.b += p & 0xFF;
            ++count;
        }
    }
    if (count > 0) {
        sum.r /= count;
        sum.g /= count;
        sum.b /= count;
    }
    return sum;
}

// Every page of the board gallery, drawn headless: pictures for people to judge, and a check that
// night is darker than day while the picked tile still stands out warm.
TEST(BoardPictureTest, EveryMapByDayAndByNightIsDrawnAndSaved) {
    Testing::HeadlessApp app({1280, 720});
    // The scene is registered before LoadScene asks for it by name.
    BoardGallery::Register(app.App().Scenes());
    app.App().Scenes().LoadScene(std::string(BoardGallery::SceneName));
    app.Frames(2);
    auto* gallery = app.App().Scenes().Current()->FindFirstOfType<BoardGallery>();
    ASSERT_NE(gallery, nullptr);
    gallery->SetAutoTurn(false);
    const std::filesystem::path folder = WHITMOOR_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(folder);

    // Pages come in pairs, day then night: map 3 uses pages 6 and 7.
    for (int map = 0; map < BoardGallery::PageCount() / 2; ++map) {
        Rgb lightness[2];
        for (int night = 0; night < 2; ++night) {
            gallery->ShowPage(map * 2 + night);
            app.Frames(3);
            SurfacePtr frame = app.App().CaptureFrame();
            ASSERT_NE(frame, nullptr);
            const std::string name =
                fmt::format("board_{}_{}.png", BoardGallery::Maps()[static_cast<std::size_t>(map)].name,
                            night == 1 ? "night" : "day");
            EXPECT_TRUE(ScreenCapture::SavePng(frame.get(), folder / name)) << name;
            lightness[night] = Mean(frame.get(), {0, 0, frame->w, frame->h});

            // The selected tile (the map's first) glows warm by day and by night: look at its front side.
            auto& view = gallery->View();
            std::shared_ptr<BoardTile> selected;
            // The scene's objects are of mixed types, so the cast filters out all but tiles. There
            // is no early exit: with several selected tiles, the last would be used.
            for (const auto& object : view.Scene().Objects()) {
                if (auto tile = std::dynamic_pointer_cast<BoardTile>(object); tile && tile->IsSelected()) {
                    selected = tile;
                }
            }
            ASSERT_NE(selected, nullptr);
            const auto canvas =
                view.WorldToCanvas(selected->Position() + glm::vec3(0.0f, -0.2f, -BoardMeshes::TileHalfSize));
            ASSERT_TRUE(canvas.has_value());
            const glm::vec2 pixel = app.App().GetRenderer().Scaler().CanvasToPixel(*canvas);
            // A 7 by 7 patch centred on the point: for x = 100 it covers 97 to 103. Averaging
            // keeps one odd pixel from deciding the result.
            const Rgb spot =
                Mean(frame.get(), {static_cast<int>(pixel.x) - 3, static_cast<int>(pixel.y) - 3, 7, 7});
            EXPECT_GT(spot.r, spot.b + 20)
                << name << ": the selected tile should read warm at " << pixel.x << "," << pixel.y;
        }
        // The factor asks for a clear difference: a night average of 50 needs a day average above
        // 80.
        EXPECT_GT(lightness[0].Luminance(), lightness[1].Luminance() * 1.6) << "night is darker than day";
    }
}

}  // namespace
}  // namespace Whitmoor::Platform::Engine::Board
