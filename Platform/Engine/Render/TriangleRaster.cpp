/*
 * Rasterises in integers: three edge functions decide which pixels a triangle covers and how much
 * each vertex weighs there. SetTarget comes first, since the drawing calls share its target and
 * clip and do nothing without a target. Draw turns three vertices into a Setup and picks one of
 * four versions of Spans, which solves each row for its first and last column and steps the
 * colours and texel positions between them in fixed point. Fill, Copy and CopyBlended cut their
 * rectangle to the clip and write the rows directly. Blended pixels, from triangles and scaled
 * copies alike, go through Over.
 */
#include "Platform/Engine/Render/TriangleRaster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace Whitmoor::Platform::Engine {

namespace {

// `__extension__` keeps pedantic builds from warning about the 128-bit type, which is not standard
// C++.
__extension__ using Wide = __int128;

// Values stepped along a row carry this many bits of fraction.
constexpr int FractionBits = 32;
constexpr double FractionScale = 4294967296.0;
// Corners further out than this many pixels are held there: the sums below stay exact.
constexpr float FarthestPixel = 1 << 20;

// Colour red, green, blue, alpha, then the texel column and row.
constexpr int Channels = 6;

// The least q with q * b >= a, b > 0, from a near guess: a multiply, not a division, per row.
// A texture coordinate as a share of the texture, a stray value held inside.
float Share(float coordinate) {
    // std::clamp lets NaN through, and converting NaN to an integer is undefined, so it is caught
    // first and counts as 0.
    return std::isnan(coordinate) ? 0.0f : std::clamp(coordinate, 0.0f, 1.0f);
}

// `inverse` must be 1 / b. Its product may land beside the answer, so the loops settle it in exact
// integers: for a = 7, b = 4 the guess 1.75 is cut to 1, and 1 * 4 < 7 raises it to 2.
std::int64_t CeilDiv(std::int64_t a, std::int64_t b, double inverse) {
    auto q = static_cast<std::int64_t>(static_cast<double>(a) * inverse);
    while (q * b < a) {
        ++q;
    }
    while ((q - 1) * b >= a) {
        --q;
    }
    return q;
}

// The greatest q with q * b <= a, b > 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b, double inverse) {
    // The cast cuts towards zero, which is too high for a negative quotient: a = -7, b = 4 gives
    // -1, and -4 > -7 lowers it to -2.
    auto q = static_cast<std::int64_t>(static_cast<double>(a) * inverse);
    while (q * b > a) {
        --q;
    }
    while ((q + 1) * b <= a) {
        ++q;
    }
    return q;
}

// ceil(a * 2^32 / b), b > 0.
std::int64_t FixedCeil(std::int64_t a, std::int64_t b) {
    // The extra 32 bits can overflow 64, hence the wide product. Division cuts towards zero, which
    // is already the ceiling when n is negative, so only a positive remainder adds one: 1 / 3
    // gives 1431655766 and -1 / 3 gives -1431655765.
    const Wide n = static_cast<Wide>(a) * (Wide{1} << FractionBits);
    Wide q = n / b;
    if (n % b != 0 && n > 0) {
        ++q;
    }
    return static_cast<std::int64_t>(q);
}

// Each argument must be at most 255, or it spills into the channel beside it.
Uint32 Pack(Uint32 a, Uint32 r, Uint32 g, Uint32 b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// `r, g, b` at alpha `a` over the pixel, with the software renderer's byte maths.
Uint32 Over(Uint32 pixel, Uint32 r, Uint32 g, Uint32 b, Uint32 a) {
    if (a < 255) {
        r = r * a / 255;
        g = g * a / 255;
        b = b * a / 255;
    }
    // Colour and pixel shares are each rounded down, so a channel stays within a + keep = 255 and
    // cannot carry into the next. For example 200 at alpha 128 over 100 gives 100 + 49 = 149. At
    // alpha 255 `keep` is 0 and the old pixel vanishes.
    const Uint32 keep = 255 - a;
    return Pack(a + keep * (pixel >> 24) / 255, r + keep * ((pixel >> 16) & 0xFF) / 255,
                g + keep * ((pixel >> 8) & 0xFF) / 255, b + keep * (pixel & 0xFF) / 255);
}

}  // namespace

// One triangle, ready to walk: its rows and columns within the clip, the three edge functions
// (in half pixels: corners even, pixel centres odd) and each channel's step along a row.
struct TriangleRaster::Setup {
    // Left and top are included, right and bottom are not.
    int top = 0;
    int bottom = 0;
    int left = 0;
    int right = 0;
    std::int64_t area = 0;
    // 2^32 / area: a value's start on a row, from its sum there.
    double toFixed = 0.0;
    // Edge k faces vertex k: its value at the centre of (left, top), per column and per row, and
    // the least value a pixel on it needs (the top-left rule).
    std::array<std::int64_t, 3> start{};
    std::array<std::int64_t, 3> perColumn{};
    std::array<std::int64_t, 3> perRow{};
    std::array<std::int64_t, 3> least{};
    // 1 / |perColumn|, the guess factor for CeilDiv and FloorDiv; 0 for a horizontal edge, where
    // Spans does not divide.
    std::array<double, 3> inverseStep{};
    // Indexed by channel, then vertex. Without a texture the last two channels stay zero, in
    // `steps` as well.
    std::array<std::array<std::int64_t, 3>, Channels> values{};
    std::array<std::int64_t, Channels> steps{};
    int channels = 4;
    int textureWidth = 0;
    int textureHeight = 0;
};

// Keeps the bare pointer without owning it, so the surface must outlive the drawing. The clip is
// cut to the surface here because the row writers do no bounds checks of their own.
void TriangleRaster::SetTarget(SDL_Surface* target, const SDL_Rect& clip) {
    _target = target;
    _clip = SDL_Rect{0, 0, 0, 0};
    if (target == nullptr) {
        return;
    }
    const SDL_Rect whole{0, 0, target->w, target->h};
    if (!SDL_IntersectRect(&clip, &whole, &_clip)) {
        _clip = SDL_Rect{0, 0, 0, 0};
    }
}

// The pitch counts bytes, so the step to row y is made on a byte pointer before the cast to
// pixels. `y` must lie within the target.
Uint32* TriangleRaster::Row(int y) const {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(_target->pixels) +
                                     static_cast<std::ptrdiff_t>(y) * _target->pitch);
}

void TriangleRaster::Draw(const SDL_Vertex* vertices, const SDL_Surface* texture, bool blend) {
    if (_target == nullptr || _clip.w <= 0 || _clip.h <= 0) {
        return;
    }
    std::array<std::int64_t, 3> x{};
    std::array<std::int64_t, 3> y{};
    for (std::size_t i = 0; i < 3; ++i) {
        // The software renderer drops the fraction of a corner's position.
        if (std::isnan(vertices[i].position.x) || std::isnan(vertices[i].position.y)) {
            return;
        }
        const float px = std::clamp(vertices[i].position.x, -FarthestPixel, FarthestPixel);
        const float py = std::clamp(vertices[i].position.y, -FarthestPixel, FarthestPixel);
        // Doubled after the fraction is dropped: 10.7 becomes 10, then 20, while the centre of
        // pixel 10 is at 21.
        x[i] = 2 * static_cast<std::int64_t>(static_cast<int>(px));
        y[i] = 2 * static_cast<std::int64_t>(static_cast<int>(py));
    }
    // The cross product of two sides: its sign tells the winding, with y pointing down, and its
    // size is the scale for the vertex weights. Corners on one line give 0, which covers no pixel
    // and would otherwise be divided by below.
    std::int64_t area = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
    if (area == 0) {
        return;
    }
    const bool clockwise = area > 0;
    const std::int64_t sign = clockwise ? 1 : -1;
    area *= sign;

    Setup setup;
    // Corners are even, so halving is exact. The pixel that starts at the furthest corner has its
    // centre beyond the triangle, which is why that column and row are left out.
    setup.left = std::max<int>(_clip.x, static_cast<int>(std::min({x[0], x[1], x[2]}) / 2));
    setup.right = std::min<int>(_clip.x + _clip.w, static_cast<int>(std::max({x[0], x[1], x[2]}) / 2));
    setup.top = std::max<int>(_clip.y, static_cast<int>(std::min({y[0], y[1], y[2]}) / 2));
    setup.bottom = std::min<int>(_clip.y + _clip.h, static_cast<int>(std::max({y[0], y[1], y[2]}) / 2));
    if (setup.left >= setup.right || setup.top >= setup.bottom) {
        return;
    }
    setup.area = area;
    setup.toFixed = FractionScale / static_cast<double>(area);
    const std::int64_t cx = 2 * setup.left + 1;
    const std::int64_t cy = 2 * setup.top + 1;
    for (std::size_t k = 0; k < 3; ++k) {
        const std::size_t a = (k + 1) % 3;
        const std::size_t b = (k + 2) % 3;
        // An edge value equals the area at vertex k and 0 on the edge facing it, and the three add
        // up to the area everywhere, so each divided by the area is that vertex's weight. Corners
        // (0,0), (4,0), (0,4) give area 64 and, at pixel (0,0), the values 48, 8 and 8. `sign`
        // makes the inside positive for either winding.
        setup.start[k] = sign * ((x[b] - x[a]) * (cy - y[a]) - (y[b] - y[a]) * (cx - x[a]));
        // The factor 2 is there because neighbouring pixel centres are two half pixels apart.
        setup.perColumn[k] = -sign * (y[b] - y[a]) * 2;
        setup.perRow[k] = sign * (x[b] - x[a]) * 2;
        // Pixels on a top or left edge belong to this triangle; on another edge, to its neighbour.
        const bool topLeft = clockwise ? ((y[a] == y[b] && x[a] < x[b]) || y[b] < y[a])
                                       : ((y[a] == y[b] && x[b] < x[a]) || y[a] < y[b]);
        // Values are whole numbers, so needing 1 means strictly inside. Two triangles that share
        // an edge thus never both draw a pixel centred on it, which would show as a darker or
        // lighter seam when blending.
        setup.least[k] = topLeft ? 0 : 1;
        setup.inverseStep[k] =
            setup.perColumn[k] != 0 ? 1.0 / static_cast<double>(std::abs(setup.perColumn[k])) : 0.0;
    }
    for (std::size_t i = 0; i < 3; ++i) {
        const SDL_Color c = vertices[i].color;
        setup.values[0][i] = c.r;
        setup.values[1][i] = c.g;
        setup.values[2][i] = c.b;
        setup.values[3][i] = c.a;
    }
    if (texture != nullptr) {
        setup.channels = Channels;
        setup.textureWidth = texture->w;
        setup.textureHeight = texture->h;
        // Whole texels, as the software renderer takes them; the last column and row reached
        // stay inside.
        std::array<std::int64_t, 3> u{};
        std::array<std::int64_t, 3> v{};
        for (std::size_t i = 0; i < 3; ++i) {
            u[i] = static_cast<int>(Share(vertices[i].tex_coord.x) * static_cast<float>(texture->w));
            v[i] = static_cast<int>(Share(vertices[i].tex_coord.y) * static_cast<float>(texture->h));
        }
        // Lowers the highest coordinate by one texel when the three differ: 0, 16, 16 on a texture
        // 16 wide becomes 0, 15, 15. Equal coordinates stay as they are, and Spans holds them
        // inside the texture.
        const auto pullIn = [](std::array<std::int64_t, 3>& t) {
            const std::int64_t low = std::min({t[0], t[1], t[2]});
            const std::int64_t high = std::max({t[0], t[1], t[2]});
            if (high > low) {
                for (auto& value : t) {
                    value -= value == high ? 1 : 0;
                }
            }
        };
        pullIn(u);
        pullIn(v);
        setup.values[4] = u;
        setup.values[5] = v;
    }
    for (int c = 0; c < setup.channels; ++c) {
        const auto& value = setup.values[static_cast<std::size_t>(c)];
        // The weights change linearly, so one step per channel serves the whole face and is worked
        // out once.
        setup.steps[static_cast<std::size_t>(c)] = FixedCeil(
            setup.perColumn[0] * value[0] + setup.perColumn[1] * value[1] + setup.perColumn[2] * value[2],
            area);
    }
    if (texture == nullptr) {
        // The choice is made once per triangle, so the pixel loop carries no tests for texture or
        // blending. A texture in a format other than ARGB8888 draws nothing.
        blend ? Spans<false, true>(setup, nullptr) : Spans<false, false>(setup, nullptr);
    } else if (texture->format->format == SDL_PIXELFORMAT_ARGB8888 && texture->w > 0 && texture->h > 0) {
        blend ? Spans<true, true>(setup, texture) : Spans<true, false>(setup, texture);
    }
}

template <bool Textured, bool Blend>
void TriangleRaster::Spans(const Setup& setup, const SDL_Surface* texture) {
    constexpr int used = Textured ? Channels : 4;
    std::array<std::int64_t, 3> w = setup.start;
    const Uint8* texels = Textured ? static_cast<const Uint8*>(texture->pixels) : nullptr;
    const int texturePitch = Textured ? texture->pitch : 0;
    const auto lastColumn = static_cast<std::uint64_t>(setup.textureWidth - 1);
    const auto lastRow = static_cast<std::uint64_t>(setup.textureHeight - 1);
    std::array<std::int64_t, Channels> at{};
    for (int row = setup.top; row < setup.bottom; ++row) {
        int first = setup.left;
        int last = setup.right - 1;
        bool empty = false;
        for (std::size_t k = 0; k < 3 && !empty; ++k) {
            // Each edge narrows the row to the columns where its value reaches `least`. With
            // corners (0,0), (4,0), (0,4), row 0 has w[0] = 48, falling by 16 a column and needing
            // 1, so last = FloorDiv(47, 16) = 2: column 3 lies exactly on the slanted edge and is
            // left out.
            const std::int64_t step = setup.perColumn[k];
            const std::int64_t need = setup.least[k] - w[k];
            if (step > 0) {
                first = static_cast<int>(
                    std::max<std::int64_t>(first, setup.left + CeilDiv(need, step, setup.inverseStep[k])));
            } else if (step < 0) {
                last = static_cast<int>(
                    std::min<std::int64_t>(last, setup.left + FloorDiv(-need, -step, setup.inverseStep[k])));
            } else {
                // A horizontal edge has the same value along the row, so it takes or drops the row
                // as a whole.
                empty = need > 0;
            }
        }
        if (!empty && first <= last) {
            const std::int64_t offset = first - setup.left;
            // The edge values belong to the column `left`, so they are moved to the first column
            // drawn.
            const std::int64_t w0 = w[0] + setup.perColumn[0] * offset;
            const std::int64_t w1 = w[1] + setup.perColumn[1] * offset;
            const std::int64_t w2 = w[2] + setup.perColumn[2] * offset;
            for (int c = 0; c < used; ++c) {
                // The sum is never negative inside. Rounding may put the start a part in 2^40 off;
                // one unit more keeps whole values whole (a texel's edge, a plain colour), and the
                // steps, rounded up, keep it so along the row.
                const auto& value = setup.values[static_cast<std::size_t>(c)];
                // In the same triangle, red 255 at the first corner and 0 at the others starts at
                // 48 * 255 / 64 = 191.25, written as 191; the step of -63.75 then gives 127 in the
                // next column.
                const auto sum = static_cast<double>(w0 * value[0] + w1 * value[1] + w2 * value[2]);
                at[static_cast<std::size_t>(c)] = static_cast<std::int64_t>(sum * setup.toFixed) + 1;
            }
            Uint32* out = Row(row) + first;
            std::int64_t r = at[0];
            std::int64_t g = at[1];
            std::int64_t b = at[2];
            std::int64_t a = at[3];
            std::int64_t u = at[4];
            std::int64_t v = at[5];
            const std::int64_t dr = setup.steps[0];
            const std::int64_t dg = setup.steps[1];
            const std::int64_t db = setup.steps[2];
            const std::int64_t da = setup.steps[3];
            const std::int64_t du = setup.steps[4];
            const std::int64_t dv = setup.steps[5];
            for (int count = last - first + 1; count > 0; --count, ++out) {
                auto mr = static_cast<Uint32>(r >> FractionBits);
                auto mg = static_cast<Uint32>(g >> FractionBits);
                auto mb = static_cast<Uint32>(b >> FractionBits);
                auto ma = static_cast<Uint32>(a >> FractionBits);
                r += dr;
                g += dg;
                b += db;
                a += da;
                if constexpr (Textured) {
                    // The unsigned cast turns a negative position into a huge one, so a single min
                    // keeps it inside the texture at both ends.
                    const auto tu = std::min(static_cast<std::uint64_t>(u >> FractionBits), lastColumn);
                    const auto tv = std::min(static_cast<std::uint64_t>(v >> FractionBits), lastRow);
                    u += du;
                    v += dv;
                    const Uint32 texel = reinterpret_cast<const Uint32*>(
                        texels + static_cast<std::ptrdiff_t>(tv) * texturePitch)[tu];
                    mr = ((texel >> 16) & 0xFF) * mr / 255;
                    mg = ((texel >> 8) & 0xFF) * mg / 255;
                    mb = (texel & 0xFF) * mb / 255;
                    ma = (texel >> 24) * ma / 255;
                }
                if constexpr (Blend) {
                    *out = Over(*out, mr, mg, mb, ma);
                } else {
                    *out = Pack(ma, mr, mg, mb);
                }
            }
        }
        // Runs for empty rows too, as `w` must match the next row whether or not this one was
        // drawn.
        for (std::size_t k = 0; k < 3; ++k) {
            w[k] += setup.perRow[k];
        }
    }
}

void TriangleRaster::Fill(const SDL_Rect& pixels, SDL_Color color) {
    SDL_Rect area;
    if (_target == nullptr || !SDL_IntersectRect(&pixels, &_clip, &area)) {
        return;
    }
    // The colour's own alpha is ignored; the pixels are written as opaque.
    const Uint32 value = Pack(255, color.r, color.g, color.b);
    for (int y = area.y; y < area.y + area.h; ++y) {
        std::fill_n(Row(y) + area.x, area.w, value);
    }
}

void TriangleRaster::Copy(const SDL_Surface* picture, SDL_Point at) {
    if (_target == nullptr || picture == nullptr || picture->format->format != SDL_PIXELFORMAT_ARGB8888) {
        return;
    }
    const SDL_Rect placed{at.x, at.y, picture->w, picture->h};
    SDL_Rect area;
    if (!SDL_IntersectRect(&placed, &_clip, &area)) {
        return;
    }
    for (int y = area.y; y < area.y + area.h; ++y) {
        const auto* from =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(picture->pixels) +
                                            static_cast<std::ptrdiff_t>(y - at.y) * picture->pitch);
        // Columns cut off on the left are skipped in the picture too: with at.x = -3 and a clip
        // from 0, reading starts at its column 3. The picture must not share memory with the
        // target, since memcpy forbids overlap.
        std::memcpy(Row(y) + area.x, from + (area.x - at.x), static_cast<std::size_t>(area.w) * 4);
    }
}

// `source` must lie inside `picture`, as its texels are read without bounds checks.
void TriangleRaster::CopyBlended(const SDL_Surface* picture, const SDL_Rect& source, const SDL_FRect& pixels,
                                 SDL_Color tint) {
    if (_target == nullptr || picture == nullptr || picture->format->format != SDL_PIXELFORMAT_ARGB8888 ||
        source.w <= 0 || source.h <= 0 || tint.a == 0) {
        return;
    }
    // Written as !(w > 0) so that a NaN size is refused along with zero and negative ones.
    if (std::isnan(pixels.x) || std::isnan(pixels.y) || !(pixels.w > 0.0f) || !(pixels.h > 0.0f)) {
        return;
    }
    // Whole pixels, as the software renderer places a copy.
    const auto whole = [](float value) {
        return static_cast<int>(std::clamp(value, -FarthestPixel, FarthestPixel));
    };
    // A size below one pixel still draws one, so a tiny sprite does not vanish.
    const SDL_Rect placed{whole(pixels.x), whole(pixels.y), std::max(1, whole(pixels.w)),
                          std::max(1, whole(pixels.h))};
    SDL_Rect area;
    if (!SDL_IntersectRect(&placed, &_clip, &area)) {
        return;
    }
    // Each output pixel's centre mapped into the source, between the two texels around it (edges
    // held), in 16 bits of fraction.
    const auto taps = [](int count, int sourceCount, int index, int& near, int& far, Uint32& weight) {
        // Two texels over four pixels give a step of 0.5 and positions -0.25, 0.25, 0.75 and 1.25:
        // the first and last are held on the edge texels, and the middle two mix with weights 64
        // and 192 of 256. At equal sizes each weight is 0 and texels come through unchanged.
        const std::int64_t step = (static_cast<std::int64_t>(sourceCount) << 16) / count;
        const std::int64_t position = step / 2 - 0x8000 + step * index;
        near = static_cast<int>(position >> 16);
        weight = static_cast<Uint32>((position >> 8) & 0xFF);
        if (near < 0) {
            near = 0;
            weight = 0;
        } else if (near >= sourceCount - 1) {
            near = sourceCount - 1;
            weight = 0;
        }
        far = std::min(near + 1, sourceCount - 1);
    };
    // The columns are the same for each row, so they are worked out once; as members, the vectors
    // keep their memory between calls.
    _left.resize(static_cast<std::size_t>(area.w));
    _right.resize(static_cast<std::size_t>(area.w));
    _weight.resize(static_cast<std::size_t>(area.w));
    for (int i = 0; i < area.w; ++i) {
        // Counted from the unclipped rectangle, so clipping cuts the picture without shifting or
        // rescaling it.
        taps(placed.w, source.w, area.x - placed.x + i, _left[static_cast<std::size_t>(i)],
             _right[static_cast<std::size_t>(i)], _weight[static_cast<std::size_t>(i)]);
    }
    const auto texelRow = [&](int row) {
        return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(picture->pixels) +
                                               static_cast<std::ptrdiff_t>(source.y + row) * picture->pitch) +
               source.x;
    };
    const auto mix = [](Uint32 a, Uint32 b, Uint32 weight) {
        // Two channels a lane.
        const Uint32 low = ((a & 0x00FF00FFu) * (256 - weight) + (b & 0x00FF00FFu) * weight) >> 8;
        const Uint32 high =
            (((a >> 8) & 0x00FF00FFu) * (256 - weight) + ((b >> 8) & 0x00FF00FFu) * weight) >> 8;
        return (low & 0x00FF00FFu) | ((high & 0x00FF00FFu) << 8);
    };
    for (int y = area.y; y < area.y + area.h; ++y) {
        int near = 0;
        int far = 0;
        Uint32 weight = 0;
        taps(placed.h, source.h, y - placed.y, near, far, weight);
        const Uint32* upper = texelRow(near);
        const Uint32* lower = texelRow(far);
        Uint32* out = Row(y) + area.x;
        for (int i = 0; i < area.w; ++i) {
            const auto index = static_cast<std::size_t>(i);
            const Uint32 across = _weight[index];
            const Uint32 texel = mix(mix(upper[_left[index]], upper[_right[index]], across),
                                     mix(lower[_left[index]], lower[_right[index]], across), weight);
            const Uint32 a = (texel >> 24) * tint.a / 255;
            // Blending at alpha 0 would give back the same pixel, so skipping it only saves work.
            if (a == 0) {
                continue;
            }
            out[i] = Over(out[i], ((texel >> 16) & 0xFF) * tint.r / 255, ((texel >> 8) & 0xFF) * tint.g / 255,
                          (texel & 0xFF) * tint.b / 255, a);
        }
    }
}

}  // namespace Whitmoor::Platform::Engine
