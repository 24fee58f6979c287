#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdint>
#include <vector>

#include "Platform/Engine/Board/FogLayer.h"
#include "Platform/Engine/Render/Renderer.h"
#include "Platform/Engine/Render/SurfacePtr.h"

namespace Whitmoor::Platform::Engine::Board {
namespace {

constexpr int Width = 64;
constexpr int Height = 48;
const SDL_Color Mist{200, 100, 40, 255};

// An output surface drawn by the software renderer, cleared to opaque black but for a grey
// square, with the fog laid over the view's 60 x 44 pixels at (2, 2).
class FogLayerTest : public ::testing::Test {
public:
    FogLayerTest()
        : _surface(SDL_CreateRGBSurfaceWithFormat(0, Width, Height, 32, SDL_PIXELFORMAT_ARGB8888)),
          _sdl(SDL_CreateSoftwareRenderer(_surface.get())),
          _renderer(_sdl, {Width, Height}) {
        _renderer.SetOutputSurface(_surface.get());
        // Solid coverage, so that alphas can be reckoned by hand.
        _solid.size = 4;
        _solid.alpha.assign(16, 255);
    }
    ~FogLayerTest() override { SDL_DestroyRenderer(_sdl); }

    void Clear() {
        _renderer.BeginFrame(Color{0.0f, 0.0f, 0.0f, 1.0f});
        SDL_SetRenderDrawColor(_sdl, 128, 128, 128, 255);
        const SDL_Rect grey{30, 20, 8, 8};
        SDL_RenderFillRect(_sdl, &grey);
    }

    // Two half-opaque puffs overlapping over the grey square.
    void Lay(FogLayer& fog) {
        fog.Begin({60, 44});
        fog.Add(_solid, {0, 0, 4, 4}, {10.0f, 10.0f, 30.0f, 20.0f}, 0.5f);
        fog.Add(_solid, {0, 0, 4, 4}, {24.0f, 14.0f, 30.0f, 24.0f}, 0.5f);
    }

    Uint32 Pixel(const SDL_Surface& surface, int x, int y) const {
        return static_cast<const Uint32*>(surface.pixels)[y * (surface.pitch / 4) + x];
    }
    static int Channel(Uint32 pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

    SurfacePtr _surface;
    SDL_Renderer* _sdl;
    Renderer _renderer;
    FogCoverage _solid;
};

TEST_F(FogLayerTest, PuffsOfOneColourCombineAsIfLaidOneOverAnother) {
    Clear();
    FogLayer fog;
    Lay(fog);
    fog.Draw(_renderer, {2, 2}, Mist);
    struct Case {
        const char* where;
        int x;
        int y;
        float alpha;  // combined
        int under;    // the grey below
    };
    const Case cases[] = {
        {"under the first puff only", 16, 18, 0.5f, 0},
        {"under both", 34, 24, 0.75f, 128},
        {"under the second only", 50, 34, 0.5f, 0},
    };
    for (const Case& c : cases) {
        const Uint32 p = Pixel(*_surface, c.x, c.y);
        const auto expect = [&](Uint8 over) {
            return static_cast<int>(over * c.alpha + static_cast<float>(c.under) * (1.0f - c.alpha) + 0.5f);
        };
        EXPECT_NEAR(Channel(p, 16), expect(Mist.r), 2) << c.where;
        EXPECT_NEAR(Channel(p, 8), expect(Mist.g), 2) << c.where;
        EXPECT_NEAR(Channel(p, 0), expect(Mist.b), 2) << c.where;
        EXPECT_EQ(Channel(p, 24), 255) << c.where;
    }
    // Clear of every puff (and their half-resolution edges), the pixels are as they were.
    for (const auto& [x, y] : {std::pair{4, 40}, std::pair{60, 4}, std::pair{9, 9}}) {
        EXPECT_EQ(Pixel(*_surface, x, y), 0xFF000000u) << x << ", " << y;
    }
}

TEST_F(FogLayerTest, ThroughAPictureItLooksAsWhenBlendedIntoTheOutput) {
    // A target texture is drawn into through the renderer's own copies, not the output's pixels.
    Clear();
    FogLayer direct;
    Lay(direct);
    direct.Draw(_renderer, {2, 2}, Mist);
    SurfacePtr expected(SDL_ConvertSurfaceFormat(_surface.get(), SDL_PIXELFORMAT_ARGB8888, 0));

    SDL_Texture* target =
        SDL_CreateTexture(_sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, Width, Height);
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(SDL_SetRenderTarget(_sdl, target), 0);
    ASSERT_EQ(_renderer.OutputPixels(), nullptr);
    Clear();
    FogLayer copied;
    Lay(copied);
    copied.Draw(_renderer, {2, 2}, Mist);
    std::vector<Uint32> pixels(static_cast<std::size_t>(Width * Height));
    ASSERT_EQ(SDL_RenderReadPixels(_sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), Width * 4), 0);
    SDL_SetRenderTarget(_sdl, nullptr);
    SDL_DestroyTexture(target);

    int largest = 0;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            for (int shift = 0; shift < 24; shift += 8) {
                largest = std::max(largest, std::abs(Channel(pixels[y * Width + x], shift) -
                                                     Channel(Pixel(*expected, x, y), shift)));
            }
        }
    }
    EXPECT_LE(largest, 2);
    EXPECT_GT(copied.PixelsDrawn(), 0u);
}

TEST_F(FogLayerTest, KeepsToTheClipAndForgetsLastFramesPuffs) {
    Clear();
    FogLayer fog;
    Lay(fog);
    _renderer.PushClip(Rect{0.0f, 0.0f, 32.0f, static_cast<float>(Height)});
    fog.Draw(_renderer, {2, 2}, Mist);
    _renderer.PopClip();
    EXPECT_NE(Pixel(*_surface, 16, 18), 0xFF000000u) << "inside the clip";
    EXPECT_EQ(Pixel(*_surface, 50, 34), 0xFF000000u) << "outside the clip";

    // The next frame has only the second puff: nothing of the first is left in the layer.
    Clear();
    fog.Begin({60, 44});
    fog.Add(_solid, {0, 0, 4, 4}, {24.0f, 14.0f, 30.0f, 24.0f}, 0.5f);
    fog.Draw(_renderer, {2, 2}, Mist);
    EXPECT_EQ(Pixel(*_surface, 16, 18), 0xFF000000u);
    EXPECT_NE(Pixel(*_surface, 50, 34), 0xFF000000u);
}

}  // namespace
}  // namespace Whitmoor::Platform::Engine::Board
