#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Engine/Board/BoardRenderer.h"
#include "Platform/Engine/Board/BoardScene.h"
#include "Platform/Engine/Board/BoardTile.h"
#include "Platform/Engine/Board/BoardToken.h"
#include "Platform/Engine/Board/BoardView.h"
#include "Platform/Engine/Render/Renderer.h"
#include "Platform/Engine/Render/SurfacePtr.h"
#include "Tests/Platform/Engine/HeadlessApp.h"

namespace Whitmoor::Platform::Engine::Board {
namespace {

// A night board of a few tiles with tokens, fog, lamps and a red light on a token, drawn headless.
class BoardCacheTest : public ::testing::Test {
public:
    void SetUp() override {
        auto& view = _app.Root().AddChild<BoardView>("Board");
        view.Stretch();
        _view = &view;
        _app.Frames(1);
        auto& scene = view.Scene();
        scene.SetDayNightIntensities(1.5f, 0.15f);
        scene.Light().intensity = 0.15f;
        scene.Fog().SetPosition({0.0f, -2.75f, 3.0f});
        scene.Fog().SetRotation({0.0f, 180.0f, 0.0f});
        for (int x = 0; x < 3; ++x) {
            for (int z = 0; z < 2; ++z) {
                _tiles.push_back(scene.AddTile({2.0f * x - 3.0f, 0.0f, 2.0f * z - 2.0f}, x * 5 + z * 3));
            }
        }
        for (std::size_t i = 0; i < 3; ++i) {
            _tokens.push_back(scene.AddToken({0.8f, 0.2f + 0.3f * static_cast<float>(i), 0.3f},
                                             _tiles[i * 2 + 1]->Position()));
        }
        PointLight red;
        red.position = {0.0f, 1.0f, -0.2f};
        red.color = {1.0f, 0.12f, 0.08f};
        red.intensity = 1.6f;
        red.range = 2.6f;
        red.follow = _tokens[0];
        scene.AddPointLight(red);
    }

    SurfacePtr Capture() { return _app.App().CaptureFrame(); }

    // Draws the same frame again with every part drawn anew, and says how far the two lie apart.
    int LargestDifferenceFromUncached(const SurfacePtr& cached) {
        _view->Renderer().SetCaching(false);
        SurfacePtr fresh = Capture();
        _view->Renderer().SetCaching(true);
        return LargestDifference(cached, fresh);
    }

    // Of any colour channel, between two frames of the same size.
    static int LargestDifference(const SurfacePtr& first, const SurfacePtr& second) {
        int largest = 0;
        const auto* a = static_cast<const Uint32*>(first->pixels);
        const auto* b = static_cast<const Uint32*>(second->pixels);
        for (int i = 0; i < first->w * first->h; ++i) {
            for (int shift = 0; shift < 24; shift += 8) {
                largest = std::max(largest, std::abs(static_cast<int>((a[i] >> shift) & 0xFF) -
                                                     static_cast<int>((b[i] >> shift) & 0xFF)));
            }
        }
        return largest;
    }

    // Lets the objects settle into the still picture.
    void Settle() {
        for (int i = 0; i <= BoardRenderer::SettleFrames + 1; ++i) {
            Capture();
        }
    }

    Testing::HeadlessApp _app{{640, 360}};
    BoardView* _view = nullptr;
    std::vector<std::shared_ptr<BoardTile>> _tiles;
    std::vector<std::shared_ptr<BoardToken>> _tokens;
};

TEST_F(BoardCacheTest, StillBoardIsDrawnFromItsPictureAndLooksAsIfDrawnAnew) {
    Settle();
    const std::size_t builds = _view->Renderer().CacheBuilds();
    SurfacePtr frame = Capture();
    EXPECT_TRUE(_view->Renderer().DrewFromCache());
    EXPECT_EQ(_view->Renderer().CacheBuilds(), builds) << "a still board keeps its picture";
    // The fog drifts over it all the while.
    _app.Frames(30);
    frame = Capture();
    EXPECT_TRUE(_view->Renderer().DrewFromCache());
    EXPECT_LE(LargestDifferenceFromUncached(frame), 1);
}

TEST_F(BoardCacheTest, WhatChangesIsNeverShownFromAStalePicture) {
    struct Case {
        const char* name;
        void (*change)(BoardCacheTest&);
    };
    const Case cases[] = {
        {"a token moves (and its red light with it)",
         [](BoardCacheTest& t) { t._tokens[0]->SetPosition(t._tiles[4]->Position()); }},
        {"a token without a light moves behind the houses",
         [](BoardCacheTest& t) {
             t._tokens[2]->SetPosition(t._tiles[0]->Position() + glm::vec3(0, 0, 0.6f));
         }},
        {"a tile is highlighted", [](BoardCacheTest& t) { t._tiles[2]->SetHighlighted(true); }},
        {"a tile is selected", [](BoardCacheTest& t) { t._tiles[5]->SetSelected(true); }},
        {"the light turns to day", [](BoardCacheTest& t) { t._view->Scene().Light().intensity = 1.5f; }},
        {"the camera moves",
         [](BoardCacheTest& t) {
             t._view->Scene().Camera().SetPosition({0.3f, 5.0f, -5.0f});
         }},
        {"a tile is removed", [](BoardCacheTest& t) { t._view->Scene().Remove(*t._tiles[3]); }},
    };
    for (const Case& c : cases) {
        Settle();
        ASSERT_TRUE(_view->Renderer().DrewFromCache()) << c.name;
        c.change(*this);
        SurfacePtr changed = Capture();
        EXPECT_LE(LargestDifferenceFromUncached(changed), 1) << "the first frame after " << c.name;
        // The following frames, while it holds still and before it settles, draw over a new picture.
        changed = Capture();
        EXPECT_TRUE(_view->Renderer().DrewFromCache()) << c.name;
        EXPECT_LE(LargestDifferenceFromUncached(changed), 1) << "the next frame after " << c.name;
    }
}

TEST_F(BoardCacheTest, ATokenMovingAmongTheLampsNeverHasAGlowBlendedTwice) {
    // Moving every frame, the token stays out of the picture while the rest is drawn from it,
    // the lamps' glows with it but for those it passed under when the picture was made.
    Settle();
    int fromPicture = 0;
    for (int step = 0; step < 24; ++step) {
        const glm::vec3 from = _tiles[static_cast<std::size_t>(step / 4) % _tiles.size()]->Position();
        const glm::vec3 to = _tiles[static_cast<std::size_t>(step / 4 + 1) % _tiles.size()]->Position();
        _tokens[2]->SetPosition(glm::mix(from, to, static_cast<float>(step % 4) / 4.0f));
        SurfacePtr frame = Capture();
        fromPicture += _view->Renderer().DrewFromCache() ? 1 : 0;
        EXPECT_LE(LargestDifferenceFromUncached(frame), 1) << "step " << step;
        // The comparison dropped the picture: the next frame makes it again, the token still out.
        Capture();
    }
    // Both ways are taken: over the picture, and anew where the token came under one of its glows.
    EXPECT_GT(fromPicture, 0);
    EXPECT_LT(fromPicture, 24);
}

TEST_F(BoardCacheTest, AMovingCameraDrawsEveryFrameAnewAndAStillOneOnlyOnce) {
    Settle();
    const std::size_t builds = _view->Renderer().CacheBuilds();
    auto& camera = _view->Scene().Camera();
    for (int i = 0; i < 5; ++i) {
        camera.SetPosition(camera.Position() + glm::vec3(0.05f, 0.0f, 0.0f));
        Capture();
        EXPECT_FALSE(_view->Renderer().DrewFromCache()) << "frame " << i << " of the move";
    }
    EXPECT_EQ(_view->Renderer().CacheBuilds(), builds) << "no picture is made while the camera moves";
    Capture();
    Capture();
    EXPECT_TRUE(_view->Renderer().DrewFromCache());
    EXPECT_EQ(_view->Renderer().CacheBuilds(), builds + 1);
}

TEST_F(BoardCacheTest, LaidOnTheCpuItLooksAsTheSoftwareRendererDrawsIt) {
    // Each picture drawn anew, first into the output's pixels, then through SDL (no output surface
    // to lay into). Without the fog, which each way blends by its own rounding (FogLayer's tests).
    _view->Scene().Fog().SetEnabled(false);
    Renderer& renderer = _app.App().GetRenderer();
    _view->Renderer().SetCaching(false);
    SurfacePtr own = Capture();
    EXPECT_TRUE(_view->Renderer().DrewOnCpu());
    SDL_Surface* output = renderer.OutputPixels();
    ASSERT_NE(output, nullptr);
    renderer.SetOutputSurface(nullptr);
    SurfacePtr sdl = Capture();
    EXPECT_FALSE(_view->Renderer().DrewOnCpu());
    renderer.SetOutputSurface(output);
    _view->Renderer().SetCaching(true);
    ASSERT_TRUE(own && sdl);
    // The faces come out alike to the bit; the glows are smoothed with other rounding.
    EXPECT_LE(LargestDifference(own, sdl), 2);
}

}  // namespace
}  // namespace Whitmoor::Platform::Engine::Board
