/*
 * Holds a software triangle raster to exact pixels, first against values worked out by hand and
 * then against SDL's own software renderer. The helpers make 32-bit ARGB surfaces and read them as
 * whole pixels, so colours compare as plain numbers. Coverage and Side together check that
 * neighbouring triangles leave no gap and no overlap. The comparison fixture keeps two surfaces of
 * one size, and each round there runs in a fixed order: lay the background, draw the same thing on
 * both, then compare.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "Platform/Engine/Render/SurfacePtr.h"
#include "Platform/Engine/Render/TriangleRaster.h"

namespace Whitmoor::Platform::Engine {
namespace {

constexpr int Size = 48;

// The fill is a raw pixel value in the form 0xAARRGGBB, which is how ARGB8888 reads as a Uint32 on
// any byte order. The SurfacePtr owns the surface, so raw pointers taken from it must not outlive
// it.
SurfacePtr MakeSurface(int w, int h, Uint32 fill) {
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    SDL_FillRect(surface.get(), nullptr, fill);
    return surface;
}

// The pitch is in bytes and may include padding, so a row's length in pixels is pitch / 4 and not
// the width. It returns a reference, so callers can write through it. Nothing checks x and y,
// which must lie on the surface.
Uint32& PixelAt(SDL_Surface* surface, int x, int y) {
    return static_cast<Uint32*>(surface->pixels)[y * (surface->pitch / 4) + x];
}

// Shifts of 24, 16, 8 and 0 pick alpha, red, green and blue.
int Channel(Uint32 pixel, int shift) {
    return static_cast<int>((pixel >> shift) & 0xFF);
}

// Alpha counts like the colours. 0xFF102030 against 0xFF122030 gives 2, from the red channel.
int LargestDifference(Uint32 a, Uint32 b) {
    int largest = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        largest = std::max(largest, std::abs(Channel(a, shift) - Channel(b, shift)));
    }
    return largest;
}

// Positions are in pixels, with pixel centres at halves, and u and v run from 0 to 1 over the
// texture. They may be left out where no texture is drawn.
SDL_Vertex Corner(float x, float y, SDL_Color color, float u = 0.0f, float v = 0.0f) {
    return SDL_Vertex{{x, y}, color, {u, v}};
}

// How often each pixel was drawn: each triangle adds one in the red channel, unblended over its
// own copy, so a pixel drawn twice shows 2.
class Coverage {
public:
    Coverage() : _total(MakeSurface(Size, Size, 0xFF000000u)) {}

    // The triangle must not be opaque black: a pixel counts as drawn when it differs from the
    // fresh black copy. Working on a copy is what lets one triangle's pixels be told from
    // another's. The count sits in red and would carry into alpha past 255, far above what a few
    // triangles reach.
    void Add(const std::array<SDL_Vertex, 3>& triangle) {
        SurfacePtr one = MakeSurface(Size, Size, 0xFF000000u);
        TriangleRaster raster;
        raster.SetTarget(one.get(), {0, 0, Size, Size});
        raster.Draw(triangle.data(), nullptr, false);
        for (int y = 0; y < Size; ++y) {
            for (int x = 0; x < Size; ++x) {
                if (PixelAt(one.get(), x, y) != 0xFF000000u) {
                    PixelAt(_total.get(), x, y) += 0x00010000u;
                }
            }
        }
    }
    int At(int x, int y) const { return Channel(PixelAt(_total.get(), x, y), 16); }

private:
    SurfacePtr _total;
};

// Where a point lies against a convex outline: 1 inside, -1 outside, 0 on it.
int Side(const std::vector<SDL_FPoint>& outline, float x, float y) {
    int below = 0;
    int above = 0;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const SDL_FPoint a = outline[i];
        const SDL_FPoint b = outline[(i + 1) % outline.size()];
        // The sign tells on which side of the edge from a to b the point lies. For the square from
        // (4, 4) to (20, 20) and the point (10, 10), the top edge gives 16 * 6 = 96 and the other
        // three are positive too, so the point is inside.
        const float cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
        below += cross < 0.0f ? 1 : 0;
        above += cross > 0.0f ? 1 : 0;
    }
    // Mixed signs mean outside whichever way the outline turns, so callers need not care about its
    // winding.
    if (below > 0 && above > 0) {
        return -1;
    }
    // An edge that gave zero was counted in neither sum, so the total falls short and the point is
    // reported as on the outline.
    return below + above == static_cast<int>(outline.size()) ? 1 : 0;
}

TEST(TriangleRasterTest, TrianglesSharingEdgesCoverEachPixelOnce) {
    const SDL_Color white{255, 255, 255, 255};
    const auto v = [&](float x, float y) { return Corner(x, y, white); };
    // Squares cut along either diagonal, both windings (the diagonals run through pixel centres),
    // and a fan around a point inside a six-sided outline (sloped, flat and upright edges).
    struct Case {
        const char* name;
        std::vector<std::array<SDL_Vertex, 3>> triangles;
        // Just the corners of the whole shape. The fan's rim point (4, 24) lies on the straight
        // left edge and adds no corner here.
        std::vector<SDL_FPoint> outline;
    };
    const std::vector<Case> cases{
        {"square cut top-left to bottom-right",
         {{v(4, 4), v(20, 4), v(20, 20)}, {v(4, 4), v(20, 20), v(4, 20)}},
         {{4, 4}, {20, 4}, {20, 20}, {4, 20}}},
        {"square cut bottom-left to top-right, turned the other way",
         {{v(4, 30), v(4, 8), v(30, 8)}, {v(30, 8), v(30, 30), v(4, 30)}},
         {{4, 8}, {30, 8}, {30, 30}, {4, 30}}},
        {"fan around a point",
         {{v(24, 24), v(4, 4), v(40, 4)},
          {v(24, 24), v(40, 4), v(44, 24)},
          {v(24, 24), v(44, 24), v(40, 44)},
          {v(24, 24), v(40, 44), v(4, 44)},
          {v(24, 24), v(4, 44), v(4, 24)},
          {v(24, 24), v(4, 24), v(4, 4)}},
         {{4, 4}, {40, 4}, {44, 24}, {40, 44}, {4, 44}}},
    };
    for (const Case& c : cases) {
        Coverage coverage;
        for (const auto& triangle : c.triangles) {
            coverage.Add(triangle);
        }
        int twice = 0;
        int missing = 0;
        int outside = 0;
        for (int y = 0; y < Size; ++y) {
            for (int x = 0; x < Size; ++x) {
                const int count = coverage.At(x, y);
                // A pixel belongs to a shape by its centre, hence the halves. Pixel (5, 5) of the
                // first square has its centre on the shared diagonal, so exactly one of the two
                // triangles may draw it.
                const int side = Side(c.outline, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                // Overlap is counted for every pixel, but one whose centre lies on the outline may
                // be drawn or not. Such a pixel is (40, 6) in the fan: (40.5, 6.5) is exactly on
                // the edge from (40, 4) to (44, 24).
                twice += count > 1 ? 1 : 0;
                missing += side > 0 && count == 0 ? 1 : 0;
                outside += side < 0 && count > 0 ? 1 : 0;
            }
        }
        EXPECT_EQ(twice, 0) << c.name << ": pixels drawn twice";
        EXPECT_EQ(missing, 0) << c.name << ": pixels inside left out";
        EXPECT_EQ(outside, 0) << c.name << ": pixels outside drawn";
    }
}

TEST(TriangleRasterTest, KeepsToTheClipAndToTheSurface) {
    const SDL_Color red{255, 0, 0, 255};
    SurfacePtr target = MakeSurface(Size, Size, 0xFF000000u);
    TriangleRaster raster;
    const SDL_Rect clip{10, 12, 9, 7};
    raster.SetTarget(target.get(), clip);
    // Far larger than the surface, corners far off it.
    const std::array<SDL_Vertex, 3> huge{Corner(-1e9f, -1e9f, red), Corner(1e9f, -10.0f, red),
                                         Corner(-10.0f, 1e9f, red)};
    raster.Draw(huge.data(), nullptr, true);
    // Triangle and fill go to the same target, so the one count below shows that neither leaves
    // the clip. The fill asks for the whole surface and must come out as 9 * 7 = 63 pixels.
    raster.Fill({0, 0, Size, Size}, SDL_Color{0, 255, 0, 255});
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            const SDL_Point p{x, y};
            const bool drawn = PixelAt(target.get(), x, y) != 0xFF000000u;
            (SDL_PointInRect(&p, &clip) ? inside : outside) += drawn ? 1 : 0;
        }
    }
    EXPECT_EQ(inside, clip.w * clip.h);
    EXPECT_EQ(outside, 0);

    // Stray values draw nothing (and do not crash).
    SurfacePtr clear = MakeSurface(Size, Size, 0xFF000000u);
    raster.SetTarget(clear.get(), {0, 0, Size, Size});
    const float nan = std::nanf("");
    const std::array<SDL_Vertex, 3> stray{Corner(nan, 4.0f, red), Corner(40.0f, 4.0f, red),
                                          Corner(4.0f, 40.0f, red)};
    raster.Draw(stray.data(), nullptr, false);
    // A destination that is not a number or is hugely wide must be turned away before it is made
    // into pixel positions, since converting such floats to integers is undefined.
    raster.CopyBlended(clear.get(), {0, 0, 4, 4}, {nan, 0.0f, 1e30f, 20.0f}, red);
    // With a finite first corner at (4, 4) the triangle would cover this pixel, so black here
    // means it was skipped.
    EXPECT_EQ(PixelAt(clear.get(), 10, 10), 0xFF000000u);

    // A clip reaching past the surface is cut to it.
    raster.SetTarget(target.get(), {Size - 4, Size - 4, 100, 100});
    // The clip starts at 44 on a surface of 48, which leaves 4 each way.
    EXPECT_EQ(raster.Clip().w, 4);
    EXPECT_EQ(raster.Clip().h, 4);
}

TEST(TriangleRasterTest, OpaqueFacesReplaceAndTranslucentOnesBlendWithTheRenderersByteMaths) {
    // Every product is cut to a whole number before the sum. Green at half alpha is 100 * 128 /
    // 255 = 50 plus 127 * 20 / 255 = 9, so 59 (0x3B), where adding first would give 60. A raster
    // that rounds differently fails here by one.
    struct Case {
        const char* name;
        SDL_Color color;
        bool blend;
        Uint32 expected;
    };
    // Over (10, 20, 30) opaque: 200 * 128 / 255 = 100, plus 127 * 10 / 255 = 4; and so on.
    const Case cases[] = {
        {"opaque replaces", {200, 100, 50, 255}, false, 0xFFC86432u},
        {"opaque blended is the same", {200, 100, 50, 255}, true, 0xFFC86432u},
        {"half alpha blends", {200, 100, 50, 128}, true, 0xFF683B27u},
        {"half alpha unblended replaces, alpha and all", {200, 100, 50, 128}, false, 0x80C86432u},
        {"clear leaves the pixel", {200, 100, 50, 0}, true, 0xFF0A141Eu},
    };
    for (const Case& c : cases) {
        SurfacePtr target = MakeSurface(8, 8, 0xFF0A141Eu);
        TriangleRaster raster;
        raster.SetTarget(target.get(), {0, 0, 8, 8});
        const std::array<SDL_Vertex, 3> triangle{Corner(0, 0, c.color), Corner(8, 0, c.color),
                                                 Corner(0, 8, c.color)};
        raster.Draw(triangle.data(), nullptr, c.blend);
        EXPECT_EQ(PixelAt(target.get(), 1, 1), c.expected) << c.name;
    }
}

TEST(TriangleRasterTest, TexturesAreSampledAtTheNearestTexelAndTintedByTheVertexColours) {
    // As the software renderer takes them, corners at texel columns 0 and 3 reach 0 and 2, spread
    // over the square: the first two texels each way fill a quarter each.
    SurfacePtr texture = MakeSurface(3, 3, 0xFF777777u);
    // The third row and column stay grey, a colour that no probe expects, so a sample reaching too
    // far shows up.
    PixelAt(texture.get(), 0, 0) = 0xFFFF0000u;
    PixelAt(texture.get(), 1, 0) = 0xFF00FF00u;
    PixelAt(texture.get(), 0, 1) = 0xFF0000FFu;
    PixelAt(texture.get(), 1, 1) = 0x80FFFFFFu;
    // Halves red and leaves the other channels alone, so the tint can be told from the blending.
    const SDL_Color half{128, 255, 255, 255};
    const SDL_Vertex a = Corner(0, 0, half, 0, 0);
    const SDL_Vertex b = Corner(16, 0, half, 1, 0);
    const SDL_Vertex c = Corner(16, 16, half, 1, 1);
    const SDL_Vertex d = Corner(0, 16, half, 0, 1);
    SurfacePtr target = MakeSurface(16, 16, 0xFF000000u);
    TriangleRaster raster;
    raster.SetTarget(target.get(), {0, 0, 16, 16});
    // The two triangles share the diagonal from a to c. Blending is on, so a pixel drawn twice
    // would show: at (8, 8) green would rise from 128 to 191.
    for (const auto& triangle : {std::array<SDL_Vertex, 3>{a, b, c}, std::array<SDL_Vertex, 3>{a, c, d}}) {
        raster.Draw(triangle.data(), texture.get(), true);
    }
    struct Probe {
        int x;
        int y;
        Uint32 expected;
    };
    // Red halved (255 * 128 / 255); the translucent white texel blended over black at 128.
    const Probe probes[] = {{1, 1, 0xFF800000u},  {7, 7, 0xFF800000u},  {8, 1, 0xFF00FF00u},
                            {14, 6, 0xFF00FF00u}, {1, 8, 0xFF0000FFu},  {6, 14, 0xFF0000FFu},
                            {8, 8, 0xFF408080u},  {15, 15, 0xFF408080u}};
    for (const Probe& p : probes) {
        EXPECT_EQ(PixelAt(target.get(), p.x, p.y), p.expected) << "at " << p.x << ", " << p.y;
    }
}

// The same drawing by SDL's software renderer and by the raster, over the same background.
class AgainstSoftwareRenderer : public ::testing::Test {
public:
    // The SDL renderer draws straight into _sdlTarget's pixels, so that member has to be declared,
    // and thus built, before _sdl. Both sides get the same clip.
    AgainstSoftwareRenderer()
        : _sdlTarget(MakeSurface(Size, Size, 0)),
          _ownTarget(MakeSurface(Size, Size, 0)),
          _sdl(SDL_CreateSoftwareRenderer(_sdlTarget.get())) {
        _raster.SetTarget(_ownTarget.get(), _clip);
        SDL_RenderSetClipRect(_sdl, &_clip);
    }
    // Runs before the members are destroyed, so the renderer is gone before the surface it draws
    // on.
    ~AgainstSoftwareRenderer() override { SDL_DestroyRenderer(_sdl); }

    // Writes the pixels directly, past the renderer. Drawing still queued in SDL would land on top
    // of the new background, so a Compare, which flushes, has to come between one round's drawing
    // and the next call.
    void Background() {
        for (int y = 0; y < Size; ++y) {
            for (int x = 0; x < Size; ++x) {
                // At most 47 * 5 = 235, so red and green stay inside their bytes, and neighbouring
                // pixels differ enough for blending errors to show.
                const auto r = static_cast<Uint32>(x * 5);
                const auto g = static_cast<Uint32>(y * 5);
                PixelAt(_sdlTarget.get(), x, y) = 0xFF000000u | (r << 16) | (g << 8) | 0x40u;
            }
        }
        // Copies the rows as one block, which relies on a pitch of exactly Size * 4 bytes on both
        // surfaces.
        std::copy_n(static_cast<Uint32*>(_sdlTarget->pixels), Size * Size,
                    static_cast<Uint32*>(_ownTarget->pixels));
    }

    // The largest channel difference over the whole picture.
    int Compare() {
        // SDL may hold drawing back in a batch; without the flush the surface could still show the
        // bare background.
        SDL_RenderFlush(_sdl);
        int largest = 0;
        for (int y = 0; y < Size; ++y) {
            for (int x = 0; x < Size; ++x) {
                largest = std::max(largest, LargestDifference(PixelAt(_sdlTarget.get(), x, y),
                                                              PixelAt(_ownTarget.get(), x, y)));
            }
        }
        return largest;
    }

    SurfacePtr _sdlTarget;
    SurfacePtr _ownTarget;
    SDL_Renderer* _sdl;
    TriangleRaster _raster;
    // Leaves a border on all four sides: columns 2 to 43 and rows 3 to 45 may be drawn. Compare
    // looks at the border as well, so drawing past the clip is caught.
    const SDL_Rect _clip{2, 3, Size - 6, Size - 5};
};

TEST_F(AgainstSoftwareRenderer, TrianglesComeOutAsSdlDrawsThem) {
    // The fixed seed makes a failing triangle number come back on the next run of the same build.
    std::mt19937 random(7);
    const auto uniform = [&](float low, float high) {
        return std::uniform_real_distribution<float>(low, high)(random);
    };
    const auto byte = [&] { return static_cast<Uint8>(std::uniform_int_distribution<int>(0, 255)(random)); };
    // An odd-sized picture with every alpha, so that texel boundaries and edges of the texture count.
    SurfacePtr picture = MakeSurface(7, 5, 0);
    for (int y = 0; y < picture->h; ++y) {
        for (int x = 0; x < picture->w; ++x) {
            PixelAt(picture.get(), x, y) =
                (Uint32{byte()} << 24) | (Uint32{byte()} << 16) | (Uint32{byte()} << 8) | byte();
        }
    }
    // Made from the same picture that the raster reads directly, so both sides sample equal
    // texels.
    SDL_Texture* texture = SDL_CreateTextureFromSurface(_sdl, picture.get());
    ASSERT_NE(texture, nullptr);
    for (int i = 0; i < 400; ++i) {
        // The remainders mix the kinds: 0 and 1 of every 8 are blended with translucent corners, 4
        // and 5 blended with opaque ones, the rest unblended, and the even ones are textured. The
        // size below goes by thirds, so each kind comes in both sizes.
        const bool textured = i % 2 == 0;
        const bool blend = i % 4 < 2;
        const bool translucent = blend && i % 8 < 4;
        std::array<SDL_Vertex, 3> triangle{};
        for (auto& vertex : triangle) {
            // Some small, some larger than the clip; fractions of a pixel.
            const float reach = i % 3 == 0 ? 12.0f : 30.0f;
            const float cx = i % 3 == 0 ? uniform(0.0f, Size) : Size * 0.5f;
            vertex.position = {cx + uniform(-reach, reach), cx + uniform(-reach, reach)};
            vertex.color = {byte(), byte(), byte(), translucent ? byte() : Uint8{255}};
            vertex.tex_coord = {uniform(0.0f, 1.0f), uniform(0.0f, 1.0f)};
        }
        Background();
        // SDL takes the blend mode from the texture when there is one and from the renderer
        // otherwise, so both are set.
        SDL_SetTextureBlendMode(texture, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawBlendMode(_sdl, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        SDL_RenderGeometry(_sdl, textured ? texture : nullptr, triangle.data(), 3, nullptr, 0);
        _raster.Draw(triangle.data(), textured ? picture.get() : nullptr, blend);
        // Untextured blended faces go through another blit in SDL, which rounds its own way.
        ASSERT_LE(Compare(), textured || !translucent ? 0 : 2)
            << "triangle " << i << (textured ? " textured" : "") << (blend ? " blended" : " opaque");
    }
    SDL_DestroyTexture(texture);
}

TEST_F(AgainstSoftwareRenderer, ScaledTintedCopiesComeOutAsSdlSmoothsThem) {
    // A soft round picture like a lamp's glow.
    SurfacePtr picture = MakeSurface(16, 16, 0);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const float r = std::hypot(x - 7.5f, y - 7.5f) / 8.0f;
            // Pixel (7, 7) is 0.71 from the middle, so its alpha is 255 * (1 - 0.088) = 232. The
            // corners lie beyond the radius of 8, and without the clamp a negative float would be
            // turned into an unsigned number, which is undefined.
            const auto alpha = static_cast<Uint32>(255.0f * std::max(0.0f, 1.0f - r));
            PixelAt(picture.get(), x, y) = (alpha << 24) | 0x00FFFFFFu;
        }
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(_sdl, picture.get());
    ASSERT_NE(texture, nullptr);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    struct Case {
        SDL_FRect pixels;
        SDL_Rect source;
        SDL_Color tint;
    };
    // The first is enlarged at fractional positions, the second takes part of the picture at its
    // own width but stretched in height, and the third hangs over the left and bottom of the
    // surface.
    const Case cases[] = {
        {{5.3f, 6.8f, 31.0f, 29.5f}, {0, 0, 16, 16}, {255, 200, 120, 200}},
        {{10.0f, 4.0f, 12.0f, 40.0f}, {3, 2, 12, 13}, {90, 255, 255, 255}},
        {{-6.0f, 20.0f, 40.0f, 40.0f}, {0, 0, 16, 16}, {255, 255, 255, 128}},
    };
    for (const Case& c : cases) {
        Background();
        // SDL splits a tint into a colour and an alpha setting on the texture, which stay until
        // changed, so both are set for each case.
        SDL_SetTextureColorMod(texture, c.tint.r, c.tint.g, c.tint.b);
        SDL_SetTextureAlphaMod(texture, c.tint.a);
        SDL_RenderCopyF(_sdl, texture, &c.source, &c.pixels);
        _raster.CopyBlended(picture.get(), c.source, c.pixels, c.tint);
        // Smoothing goes through rounded weights, so a difference of up to 3 is let through, over
        // all channels.
        EXPECT_LE(Compare(), 3) << c.pixels.x << ", " << c.pixels.y;
    }
    SDL_DestroyTexture(texture);
}

}  // namespace
}  // namespace Whitmoor::Platform::Engine
