/*
 * Supplies sprites by name or shape and keeps each one in a single cache, so a repeated request
 * returns the stored sprite. Pictures come from PNG or SVG files found through the asset paths;
 * rounded rectangles and circles are drawn in memory as white masks. Throughout, a sprite's source
 * rectangle is in texture pixels while its size is in layout units, and the two scales set in the
 * constructor relate them.
 */
#include "Platform/Engine/Assets/SpriteLibrary.h"

#include <SDL2/SDL_image.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "Platform/Engine/Render/Renderer.h"
#include "Platform/Engine/Render/SurfacePtr.h"

namespace Whitmoor::Platform::Engine {

namespace {

// Coverage of a pixel by a rounded rectangle, from the signed distance to its edge.
float RoundedCoverage(float px, float py, float width, float height, float radius) {
    // Symmetry folds the four corners into one: qx and qy are measured from the centre of the
    // corner's arc, and both are positive only in the corner region.
    const float qx = std::abs(px - width * 0.5f) - (width * 0.5f - radius);
    const float qy = std::abs(py - height * 0.5f) - (height * 0.5f - radius);
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    // Negative inside the shape, positive outside. In a 10 x 10 square with radius 2, the corner
    // pixel's centre (0.5, 0.5) gives qx = qy = 1.5, a distance of about 0.12 and so a coverage of
    // about 0.38.
    const float distance = outside + std::min(std::max(qx, qy), 0.0f) - radius;
    return std::clamp(0.5f - distance, 0.0f, 1.0f);
}

SurfacePtr MakeShape(int width, int height, float radius) {
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!surface) {
        return nullptr;
    }
    auto* pixels = static_cast<Uint32*>(surface->pixels);
    // The pitch is in bytes and may include padding, so rows are stepped by it, in 4-byte pixels,
    // rather than by the width.
    const int pitch = surface->pitch / 4;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float coverage =
                RoundedCoverage(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f,
                                static_cast<float>(width), static_cast<float>(height), radius);
            const auto alpha = static_cast<Uint32>(std::lround(coverage * 255.0f));
            // Clear pixels stay white too, so smoothing across the edge blends alpha without
            // pulling in a dark colour.
            pixels[y * pitch + x] = (alpha << 24) | 0x00FFFFFFu;
        }
    }
    return surface;
}

}  // namespace

// The lower bound of 0.25 keeps both scales positive: they set raster sizes, and the shape scale
// is also a divisor.
SpriteLibrary::SpriteLibrary(const Renderer& renderer, AssetPaths paths, float rasterScale, float shapeScale)
    : _renderer(renderer),
      _paths(std::move(paths)),
      _rasterScale(std::max(0.25f, rasterScale)),
      _shapeScale(std::max(0.25f, shapeScale)) {}

Sprite SpriteLibrary::Load(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    path += name;
    return Load(std::string_view(path));
}

// Failures are cached as well: a missing picture yields an empty sprite that is stored, and later
// requests get it without searching the folders again.
Sprite SpriteLibrary::Load(std::string_view path) {
    if (const auto found = _cache.find(path); found != _cache.end()) {
        return found->second;
    }
    Sprite sprite = LoadFile(std::string(path));
    if (sprite.IsEmpty() && !_warned.contains(path)) {
        spdlog::warn("Missing picture {}", path);
        _warned.emplace(path);
    }
    _cache.emplace(std::string(path), sprite);
    return sprite;
}

// Takes the path without its extension and prefers PNG. A PNG that exists but cannot be decoded
// ends the attempt; the SVG is not tried. On failure the sprite has its name but no texture.
Sprite SpriteLibrary::LoadFile(const std::string& path) {
    Sprite sprite;
    sprite.name = path;
    if (const auto png = _paths.Find(path + ".png")) {
        SurfacePtr surface(IMG_Load(png->c_str()));
        if (!surface) {
            spdlog::warn("Cannot read picture {}: {}", png->string(), IMG_GetError());
            return sprite;
        }
        sprite.texture = _renderer.CreateTexture(surface.get());
        sprite.source = SDL_Rect{0, 0, surface->w, surface->h};
        sprite.size = {static_cast<float>(surface->w), static_cast<float>(surface->h)};
        return sprite;
    }
    if (const auto svg = _paths.Find(path + ".svg")) {
        // First at the drawing's own size, to learn it; again larger when the screen needs more pixels.
        SDL_RWops* file = SDL_RWFromFile(svg->c_str(), "rb");
        SurfacePtr natural(file != nullptr ? IMG_LoadSVG_RW(file) : nullptr);
        // The SVG loaders leave the stream open, so it is closed here whether or not decoding
        // worked.
        if (file != nullptr) {
            SDL_RWclose(file);
        }
        if (!natural) {
            spdlog::warn("Cannot read picture {}: {}", svg->string(), IMG_GetError());
            return sprite;
        }
        // The size stays the drawing's own whatever the raster scale, so sharper pixels do not
        // change the layout. A 100 x 50 drawing at scale 2 gets a 200 x 100 source and keeps the
        // size 100 x 50.
        sprite.size = {static_cast<float>(natural->w), static_cast<float>(natural->h)};
        SurfacePtr scaled;
        if (std::abs(_rasterScale - 1.0f) > 0.01f) {
            SDL_RWops* again = SDL_RWFromFile(svg->c_str(), "rb");
            if (again != nullptr) {
                scaled.reset(
                    IMG_LoadSizedSVG_RW(again, static_cast<int>(std::lround(sprite.size.x * _rasterScale)),
                                        static_cast<int>(std::lround(sprite.size.y * _rasterScale))));
                SDL_RWclose(again);
            }
        }
        // If the larger raster was not needed or failed, the natural one serves.
        SDL_Surface* used = scaled ? scaled.get() : natural.get();
        sprite.texture = _renderer.CreateTexture(used);
        sprite.source = SDL_Rect{0, 0, used->w, used->h};
        return sprite;
    }
    return sprite;
}

Sprite SpriteLibrary::RoundedRect(float radius) {
    // Radii are told apart to a hundredth of a unit: 8 and 8.004 both give "#rounded/800" and
    // share a sprite.
    const std::string key = "#rounded/" + std::to_string(std::lround(radius * 100.0f));
    if (const auto found = _cache.find(key); found != _cache.end()) {
        return found->second;
    }
    const float pixelRadius = std::max(1.0f, radius * _shapeScale);
    // Radius 8 at shape scale 1.5 gives 12 pixels, so a side of 26: two corners of 12 and the 2
    // pixels between them. The border then comes to (13 - 1) / 1.5 = 8 units.
    const int side = static_cast<int>(std::ceil(pixelRadius)) * 2 + 2;
    SurfacePtr surface = MakeShape(side, side, pixelRadius);
    Sprite sprite = FromSurface(surface.get(), key, _shapeScale);
    // Two plain pixels between the corners are what stretches.
    const float borderUnits = static_cast<float>(side / 2 - 1) / _shapeScale;
    sprite.border = glm::vec4(borderUnits);
    sprite.plainInterior = true;
    _cache.emplace(key, sprite);
    return sprite;
}

Sprite SpriteLibrary::Circle(float radius) {
    const std::string key = "#circle/" + std::to_string(std::lround(radius * 100.0f));
    if (const auto found = _cache.find(key); found != _cache.end()) {
        return found->second;
    }
    const float pixelRadius = std::max(1.0f, radius * _shapeScale);
    // The side is rounded up to whole pixels and the circle fills it, so radius 5.2 at scale 1 is
    // drawn 11 pixels wide.
    const int side = static_cast<int>(std::ceil(pixelRadius * 2.0f));
    SurfacePtr surface = MakeShape(side, side, static_cast<float>(side) * 0.5f);
    Sprite sprite = FromSurface(surface.get(), key, _shapeScale);
    // Replaces the size derived from the rounded-up side, 11 in that case, with the exact
    // diameter, 10.4.
    sprite.size = glm::vec2(radius * 2.0f);
    _cache.emplace(key, sprite);
    return sprite;
}

Sprite SpriteLibrary::FromSurface(SDL_Surface* surface, std::string name, float pixelsPerUnit) {
    Sprite sprite;
    sprite.name = std::move(name);
    // A shape surface that could not be created ends up here as a named sprite without a texture.
    if (surface == nullptr) {
        return sprite;
    }
    sprite.texture = _renderer.CreateTexture(surface);
    sprite.source = SDL_Rect{0, 0, surface->w, surface->h};
    sprite.size = {static_cast<float>(surface->w) / pixelsPerUnit,
                   static_cast<float>(surface->h) / pixelsPerUnit};
    return sprite;
}

}  // namespace Whitmoor::Platform::Engine
