#pragma once
// Packaged pictures by folder and name ("Sprites/Common/Ranks", "ranks-jack_3"): PNG or SVG files
// under the asset folders, loaded once and cached. A missing picture gives an empty sprite and one
// warning, never an error. Also makes the plain shapes the UI is built from. Main thread only.

#include <SDL2/SDL.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "Platform/Engine/Assets/AssetPaths.h"
#include "Platform/Engine/Render/Sprite.h"

namespace Whitmoor::Platform::Engine {

class Renderer;

class SpriteLibrary {
public:
    // `rasterScale`: texture pixels per canvas unit for SVG pictures; `shapeScale` the same for the
    // shapes made here (best: the screen's own scale, so that they are copied without scaling).
    SpriteLibrary(const Renderer& renderer, AssetPaths paths, float rasterScale = 1.0f,
                  float shapeScale = 1.0f);
    SpriteLibrary(const SpriteLibrary&) = delete;
    SpriteLibrary& operator=(const SpriteLibrary&) = delete;

    // "<folder>/<name>.png", else ".svg".
    Sprite Load(std::string_view folder, std::string_view name);
    // A path without extension, such as "Sprites/Title/Menu/Help/help1_0".
    Sprite Load(std::string_view path);

    // A white rounded rectangle whose corners are `radius` units, sliced so that it stretches to
    // any size without bending its corners.
    Sprite RoundedRect(float radius);
    // A white disc of the given radius.
    Sprite Circle(float radius);
    // A sprite of a surface made elsewhere (a captured frame, a generated picture).
    Sprite FromSurface(SDL_Surface* surface, std::string name, float pixelsPerUnit = 1.0f);

    // Where the pictures are looked up.
    const AssetPaths& Paths() const { return _paths; }
    float RasterScale() const { return _rasterScale; }
    float ShapeScale() const { return _shapeScale; }
    std::size_t CachedCount() const { return _cache.size(); }
    // Drops every cached picture; sprites already handed out stay valid.
    void Clear() { _cache.clear(); }

private:
    Sprite LoadFile(const std::string& path);

    const Renderer& _renderer;
    AssetPaths _paths;
    float _rasterScale;
    float _shapeScale;
    std::map<std::string, Sprite, std::less<>> _cache;
    std::set<std::string, std::less<>> _warned;
};

}  // namespace Whitmoor::Platform::Engine
