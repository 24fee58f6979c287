#include "Platform/Engine/Board/FogLayer.h"

#include <algorithm>
#include <cmath>

#include "Platform/Engine/Render/Renderer.h"

namespace Whitmoor::Platform::Engine::Board {

namespace {

// Output rows blended per copy: a band is only as wide as the puffs that cross it.
constexpr int BandRows = 16;

int CeilHalf(float value) {
    return static_cast<int>(std::ceil(value * 0.5f));
}

// The loops over every pixel of the view are built twice where the compiler can: for processors
// with AVX2 they do eight pixels at a time.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__)) && !defined(__clang__)
#define WHITMOOR_WIDE_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define WHITMOOR_WIDE_LOOP
#endif

// Values a quarter of the way from `near` toward `far`, columns [from, to).
WHITMOOR_WIDE_LOOP
void MixRows(float* out, const float* near, const float* far, int from, int to) {
    for (int x = from; x < to; ++x) {
        out[x] = 0.75f * near[x] + 0.25f * far[x];
    }
}

// Output pixels 2k and 2k + 1 for k in [first, last), a quarter of the way from half pixel k
// toward k - 1 and k + 1, as bytes.
WHITMOOR_WIDE_LOOP
void SpreadPairs(std::uint8_t* out, const float* values, int first, int last) {
    for (int k = first; k < last; ++k) {
        const float middle = 0.75f * values[k];
        out[0] =
            static_cast<std::uint8_t>(std::min(255.0f, (middle + 0.25f * values[k - 1]) * 255.0f + 0.5f));
        out[1] =
            static_cast<std::uint8_t>(std::min(255.0f, (middle + 0.25f * values[k + 1]) * 255.0f + 0.5f));
        out += 2;
    }
}

// The colour (as an opaque pixel, red and blue then alpha and green, a channel each half of a lane)
// over `count` pixels at their alphas. Two channels a lane, each sum within 16 bits.
WHITMOOR_WIDE_LOOP
void BlendRow(Uint32* pixels, const std::uint8_t* alphas, int count, Uint32 overRedBlue,
              Uint32 overAlphaGreen) {
    const auto divide = [](Uint32 lanes) {
        lanes += 0x00800080u;
        return ((lanes + ((lanes >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    };
    for (int x = 0; x < count; ++x) {
        const Uint32 alpha = alphas[x];
        const Uint32 keep = 255 - alpha;
        const Uint32 d = pixels[x];
        pixels[x] = divide(overRedBlue * alpha + (d & 0x00FF00FFu) * keep) |
                    (divide(overAlphaGreen * alpha + ((d >> 8) & 0x00FF00FFu) * keep) << 8);
    }
}

}  // namespace

void FogLayer::Begin(glm::ivec2 viewSize) {
    viewSize = glm::max(viewSize, glm::ivec2(0));
    if (viewSize != _view) {
        _view = viewSize;
        _half = (viewSize + 1) / 2;
        _alpha.assign(static_cast<std::size_t>(_half.x) * static_cast<std::size_t>(_half.y), 0.0f);
        _spans.assign(static_cast<std::size_t>(_half.y), glm::ivec2(0));
        return;
    }
    for (int y = 0; y < _half.y; ++y) {
        glm::ivec2& span = _spans[static_cast<std::size_t>(y)];
        if (span.x < span.y) {
            auto* row = _alpha.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(_half.x);
            std::fill(row + span.x, row + span.y, 0.0f);
        }
        span = glm::ivec2(0);
    }
}

void FogLayer::Add(const FogCoverage& coverage, const SDL_Rect& window, const SDL_FRect& pixels,
                   float alpha) {
    if (coverage.IsEmpty() || alpha <= 0.0f || pixels.w <= 0.0f || pixels.h <= 0.0f || window.w <= 0 ||
        window.h <= 0) {
        return;
    }
    // Half-resolution pixel (x, y) stands for output pixels 2x, 2x + 1 and is sampled at their
    // shared corner: those whose sample falls inside the puff.
    const int left = std::max(0, CeilHalf(pixels.x - 1.0f));
    const int right = std::min(_half.x, CeilHalf(pixels.x + pixels.w - 1.0f));
    const int top = std::max(0, CeilHalf(pixels.y - 1.0f));
    const int bottom = std::min(_half.y, CeilHalf(pixels.y + pixels.h - 1.0f));
    if (left >= right || top >= bottom) {
        return;
    }
    const auto texel = [](float at, float from, float extent, int first, int count) {
        const int i = static_cast<int>(std::floor((at - from) / extent * static_cast<float>(count)));
        return first + std::clamp(i, 0, count - 1);
    };
    const int size = coverage.size;
    _columns.resize(static_cast<std::size_t>(right - left));
    for (int x = left; x < right; ++x) {
        _columns[static_cast<std::size_t>(x - left)] = std::clamp(
            texel(2.0f * static_cast<float>(x) + 1.0f, pixels.x, pixels.w, window.x, window.w), 0, size - 1);
    }
    const float scale = std::min(alpha, 1.0f) / 255.0f;
    for (int y = top; y < bottom; ++y) {
        const int ty = std::clamp(
            texel(2.0f * static_cast<float>(y) + 1.0f, pixels.y, pixels.h, window.y, window.h), 0, size - 1);
        const std::uint8_t* source = coverage.alpha.data() + static_cast<std::size_t>(ty) * size;
        float* row = _alpha.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(_half.x) + left;
        for (int i = 0; i < right - left; ++i) {
            // "Over" of one colour: the alpha left uncovered shrinks by the puff's.
            const float a = static_cast<float>(source[_columns[static_cast<std::size_t>(i)]]) * scale;
            row[i] += a * (1.0f - row[i]);
        }
        glm::ivec2& span = _spans[static_cast<std::size_t>(y)];
        span = span.x < span.y ? glm::ivec2(std::min(span.x, left), std::max(span.y, right))
                               : glm::ivec2(left, right);
    }
}

void FogLayer::SpreadRow(int y, int left, int right) {
    // Output pixel 2k lies a quarter of the way from half pixel k toward k - 1, and 2k + 1 toward
    // k + 1 (the edges held): bilinear at twice the size. `_blended` keeps a held pixel either side.
    const int nearRow = y / 2;
    const int farRow = std::clamp(y % 2 == 0 ? nearRow - 1 : nearRow + 1, 0, _half.y - 1);
    const float* nearValues = _alpha.data() + static_cast<std::size_t>(nearRow) * _half.x;
    const float* farValues = _alpha.data() + static_cast<std::size_t>(farRow) * _half.x;
    const int from = std::max(0, left / 2 - 1);
    const int to = std::min(_half.x, (right + 1) / 2 + 1);
    float* blended = _blended.data() + 1;
    MixRows(blended, nearValues, farValues, from, to);
    blended[-1] = blended[0];
    blended[_half.x] = blended[_half.x - 1];
    // By pairs of output pixels, from the half pixel they share; `_row` is indexed from `left`
    // rounded down to even.
    SpreadPairs(_row.data(), blended, left / 2, (right + 1) / 2);
}

bool FogLayer::Bounds(int bandTop, int bandBottom, int& left, int& right) const {
    // The half-resolution rows these output rows are spread from, one either side.
    const int first = std::max(0, bandTop / 2 - 1);
    const int last = std::min(_half.y, (bandBottom + 1) / 2 + 1);
    glm::ivec2 columns(_half.x, 0);
    for (int y = first; y < last; ++y) {
        const glm::ivec2 span = _spans[static_cast<std::size_t>(y)];
        if (span.x < span.y) {
            columns = {std::min(columns.x, span.x), std::max(columns.y, span.y)};
        }
    }
    left = std::max(0, 2 * columns.x - 1);
    right = std::min(_view.x, 2 * columns.y + 1);
    return left < right;
}

void FogLayer::Draw(Renderer& renderer, glm::ivec2 origin, SDL_Color color) {
    _pixelsDrawn = 0;
    if (_view.x <= 0 || _view.y <= 0) {
        return;
    }
    _blended.assign(static_cast<std::size_t>(_half.x) + 2, 0.0f);
    _row.resize(static_cast<std::size_t>(_view.x) + 2);
    if (SDL_Surface* output = renderer.OutputPixels(); output != nullptr) {
        BlendInto(output, renderer.ClipPixels(), origin, color);
        return;
    }
    SDL_Texture* picture =
        _picture.Ensure(renderer.Raw(), SDL_TEXTUREACCESS_STREAMING, _view, SDL_BLENDMODE_BLEND);
    if (picture == nullptr) {
        return;
    }
    const Uint32 rgb = (Uint32{color.r} << 16) | (Uint32{color.g} << 8) | Uint32{color.b};
    for (int bandTop = 0; bandTop < _view.y; bandTop += BandRows) {
        const int bandBottom = std::min(_view.y, bandTop + BandRows);
        int left = 0;
        int right = 0;
        if (!Bounds(bandTop, bandBottom, left, right)) {
            continue;
        }
        const SDL_Rect area{left, bandTop, right - left, bandBottom - bandTop};
        void* locked = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(picture, &area, &locked, &pitch) != 0) {
            return;
        }
        for (int y = bandTop; y < bandBottom; ++y) {
            SpreadRow(y, left, right);
            auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(locked) +
                                                  static_cast<std::ptrdiff_t>(y - bandTop) * pitch);
            const std::uint8_t* alpha = _row.data() + (left % 2);
            for (int x = 0; x < area.w; ++x) {
                out[x] = (Uint32{alpha[x]} << 24) | rgb;
            }
        }
        SDL_UnlockTexture(picture);
        renderer.CopyPixels(
            picture, &area,
            SDL_FRect{static_cast<float>(origin.x + left), static_cast<float>(origin.y + bandTop),
                      static_cast<float>(area.w), static_cast<float>(area.h)},
            SDL_Color{255, 255, 255, 255});
        _pixelsDrawn += static_cast<std::size_t>(area.w) * static_cast<std::size_t>(area.h);
    }
}

void FogLayer::BlendInto(SDL_Surface* output, const SDL_Rect& clip, glm::ivec2 origin, SDL_Color color) {
    // What the renderer's blended copy does, pixel by pixel: the colour over the pixel at the
    // fog's alpha, and the pixel's own alpha covered as much.
    SDL_Rect visible{origin.x, origin.y, _view.x, _view.y};
    const SDL_Rect surface{0, 0, output->w, output->h};
    if (!SDL_IntersectRect(&visible, &clip, &visible) || !SDL_IntersectRect(&visible, &surface, &visible)) {
        return;
    }
    const int top = visible.y - origin.y;
    const int bottom = top + visible.h;
    // The colour as an opaque pixel: "over" at the fog's alpha then gives the covered alpha too.
    const Uint32 over = 0xFF000000u | (Uint32{color.r} << 16) | (Uint32{color.g} << 8) | Uint32{color.b};
    const Uint32 overRedBlue = over & 0x00FF00FFu;
    const Uint32 overAlphaGreen = (over >> 8) & 0x00FF00FFu;
    if (SDL_MUSTLOCK(output) && SDL_LockSurface(output) != 0) {
        return;
    }
    for (int y = top; y < bottom; ++y) {
        int left = 0;
        int right = 0;
        if (!Bounds(y, y + 1, left, right)) {
            continue;
        }
        left = std::max(left, visible.x - origin.x);
        right = std::min(right, visible.x + visible.w - origin.x);
        if (left >= right) {
            continue;
        }
        SpreadRow(y, left, right);
        auto* pixels = reinterpret_cast<Uint32*>(static_cast<Uint8*>(output->pixels) +
                                                 static_cast<std::ptrdiff_t>(origin.y + y) * output->pitch) +
                       origin.x;
        BlendRow(pixels + left, _row.data() + (left % 2), right - left, overRedBlue, overAlphaGreen);
        _pixelsDrawn += static_cast<std::size_t>(right - left);
    }
    if (SDL_MUSTLOCK(output)) {
        SDL_UnlockSurface(output);
    }
}

}  // namespace Whitmoor::Platform::Engine::Board
