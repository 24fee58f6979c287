/*
 * Hosts the 3D board in the UI tree and converts between canvas and board coordinates. Waking
 * loads the tile sprites, computes a glow sprite and a fog mask, and hands them to the scene as
 * one set; after that, each update advances the scene and each draw renders it clipped to the
 * node's rectangle. Ray casts and world-to-canvas mapping both go through the scene's camera,
 * whose viewport is first resized to the current rectangle, so picking and pinned UI agree with
 * the layout.
 */
#include "Platform/Engine/Board/BoardView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include <glm/gtc/noise.hpp>

#include "Platform/Engine/App/EngineContext.h"
#include "Platform/Engine/Assets/SpriteLibrary.h"
#include "Platform/Engine/Render/Renderer.h"
#include "Platform/Engine/Render/SurfacePtr.h"
#include "Platform/Engine/Scene/DrawContext.h"

namespace Whitmoor::Platform::Engine::Board {

namespace {

// `coverage` at the centre of each texel of a square of that many texels, row by row.
template <class F>
std::vector<std::uint8_t> SampleCoverage(int size, F coverage) {
    std::vector<std::uint8_t> alpha(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const glm::vec2 p((static_cast<float>(x) + 0.5f) / static_cast<float>(size),
                              (static_cast<float>(y) + 0.5f) / static_cast<float>(size));
            // Clamping comes before the conversion because the fog's noise can push coverage
            // outside 0..1, which a byte can't hold; 0.5 becomes 127.5 and rounds to 128.
            alpha[static_cast<std::size_t>(y * size + x)] =
                static_cast<std::uint8_t>(std::lround(std::clamp(coverage(p), 0.0f, 1.0f) * 255.0f));
        }
    }
    return alpha;
}

// A white picture whose alpha is `coverage` at each point of the unit square.
template <class F>
Sprite MakeSoftSprite(SpriteLibrary& sprites, int size, const std::string& name, F coverage) {
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!surface) {
        return {};
    }
    const auto alpha = SampleCoverage(size, coverage);
    auto* pixels = static_cast<Uint32*>(surface->pixels);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // The pitch is in bytes and may include row padding, so it is divided by the 4 bytes
            // of a pixel instead of assuming `size` pixels per row.
            pixels[y * (surface->pitch / 4) + x] =
                (Uint32{alpha[static_cast<std::size_t>(y * size + x)]} << 24) | 0x00FFFFFFu;
        }
    }
    return sprites.FromSurface(surface.get(), name);
}

}  // namespace

BoardView::BoardView(std::string name) : Node(std::move(name)), _scene(std::make_shared<BoardScene>()) {
    SetBlocksPointer(true);
}

void BoardView::Awake() {
    // Without a context or sprite library the scene simply gets no textures here; a null renderer
    // is passed on and only skips the opacity check.
    if (auto* context = Context(); context != nullptr && context->sprites != nullptr) {
        LoadTextures(*context->sprites, context->renderer);
    }
}

void BoardView::LoadTextures(SpriteLibrary& sprites, Engine::Renderer* renderer) {
    BoardTextures textures;
    textures.tileTop = sprites.Load(SpriteFolder, "tile_top");
    textures.tileCrime = sprites.Load(SpriteFolder, "tile_crime");
    if (renderer != nullptr) {
        for (Sprite* sprite : {&textures.tileTop, &textures.tileCrime}) {
            // An empty sprite counts as not opaque, and the short circuit keeps its texture from
            // being queried.
            sprite->opaque = !sprite->IsEmpty() && renderer->IsOpaque(sprite->texture.get());
        }
    }
    textures.glow = MakeSoftSprite(sprites, 64, "#board/glow", [](glm::vec2 p) {
        const float r = glm::length(p - glm::vec2(0.5f)) * 2.0f;
        // Distance is scaled so the square's edge midpoints lie at 1; corners reach about 1.41 and
        // would turn positive again once squared without the floor at 0. Halfway out, the glow is
        // 0.25.
        const float fall = std::max(0.0f, 1.0f - r);
        return fall * fall;
    });
    // Fog stays a plain byte mask, not a texture, because its coverage is summed on the CPU.
    textures.fog.size = 128;
    textures.fog.alpha = SampleCoverage(textures.fog.size, [](glm::vec2 p) {
        // A round puff frayed by noise, so that overlapping puffs read as drifting mist.
        const float r = glm::length(p - glm::vec2(0.5f)) * 2.0f;
        const float wisps = 0.65f + 0.35f * glm::perlin(p * 5.0f) + 0.15f * glm::perlin(p * 11.0f);
        const float fall = std::max(0.0f, 1.0f - r);
        return fall * fall * (3.0f - 2.0f * fall) * wisps;
    });
    _scene->SetTextures(std::move(textures));
}

void BoardView::Update(double deltaSeconds) {
    _scene->Update(deltaSeconds);
}

void BoardView::Draw(DrawContext& context, const NodeGeometry& geometry) {
    const Rect bounds = geometry.WorldBounds();
    context.renderer.PushClip(bounds);
    _renderer.Draw(*_scene, context.renderer, bounds);
    context.renderer.PopClip();
}

Rect BoardView::CanvasRect() {
    const Rect rect = Geometry().WorldBounds();
    // Layout can change between calls, so the size is refreshed on every query; a stale one would
    // skew both rays and projections.
    _scene->Camera().SetViewportSize({rect.width, rect.height});
    return rect;
}

glm::vec2 BoardView::ToViewport(const Rect& rect, glm::vec2 canvasPoint) const {
    // Canvas Y grows upward and viewport Y downward. In a rectangle at (100, 50) sized 800 by 600,
    // canvas point (300, 200) becomes (200, 450); WorldToCanvas applies the same flip in reverse.
    return {canvasPoint.x - rect.x, rect.y + rect.height - canvasPoint.y};
}

Ray BoardView::CanvasPointToRay(glm::vec2 canvasPoint) {
    const Rect rect = CanvasRect();
    return _scene->Camera().ViewportPointToRay(ToViewport(rect, canvasPoint));
}

std::optional<BoardHit> BoardView::Raycast(glm::vec2 canvasPoint, std::string_view tag) {
    return _scene->Raycast(CanvasPointToRay(canvasPoint), tag);
}

std::optional<glm::vec2> BoardView::WorldToCanvas(glm::vec3 world) {
    const Rect rect = CanvasRect();
    const auto viewport = _scene->Camera().WorldToViewport(world);
    if (!viewport) {
        return std::nullopt;
    }
    return glm::vec2(rect.x + viewport->x, rect.y + rect.height - viewport->y);
}

void BoardView::OnPointerClick(const PointerEventData& event) {
    Clicked.Invoke(event.position);
}

}  // namespace Whitmoor::Platform::Engine::Board
