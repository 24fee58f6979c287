#pragma once
// Draws a BoardScene into a rectangle of the canvas: the sky, then every part of every mesh and the
// lamps' glows far to near, then the fog over it all (FogLayer). Faces turned away are skipped;
// whatever lies flat on the ground (the tiles' blocks) goes first, so nothing standing on the board
// is ever painted over by the ground it stands on. Keeps its buffers between frames.
//
// In a window it draws with SDL_RenderGeometry. Where the renderer draws into a surface of ours
// (headless) and that is the target, it lays every triangle, glow and the sky itself
// (TriangleRaster), straight into the output's pixels: the same picture, many times faster than
// the software renderer's own triangles. The textures it samples are then read back once and kept
// beside them.
//
// What has not moved for a while (the sky, the tiles and their houses, tokens at rest) is drawn
// once into a picture of its own while the camera, the light and those objects stay as they are;
// each frame then copies that picture and draws over it only what moves (objects that changed
// lately, and the glows they pass under), repainting the still parts that stand in front of them,
// and lays the fog over it all. Any change of camera, light, objects or viewport drops the
// picture. Headless, the picture is a surface of its own, copied row by row. Main thread only.

#include <SDL2/SDL.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "Platform/Engine/Board/FogLayer.h"
#include "Platform/Engine/Board/Lighting.h"
#include "Platform/Engine/Core/Rect.h"
#include "Platform/Engine/Render/CanvasScaler.h"
#include "Platform/Engine/Render/SurfacePtr.h"
#include "Platform/Engine/Render/TextureSlot.h"
#include "Platform/Engine/Render/TriangleRaster.h"

namespace Whitmoor::Platform::Engine {
class Renderer;
struct Sprite;
}  // namespace Whitmoor::Platform::Engine

namespace Whitmoor::Platform::Engine::Board {

class BoardObject;
class BoardScene;
class Camera;

class BoardRenderer {
public:
    // Frames an object must stay unchanged before it is drawn into the still picture.
    static constexpr int SettleFrames = 20;

    // Sets the camera's viewport to the rectangle's size (canvas units) and draws.
    void Draw(BoardScene& scene, Renderer& renderer, const Rect& canvasRect);

    // Off: every frame draws everything (pictures to compare against).
    void SetCaching(bool caching);
    bool IsCaching() const { return _caching; }

    // Of the last frame (tests, benchmarks). Batches: draw calls handed to SDL, or the runs of
    // one texture and blending and the glows laid on the CPU.
    std::size_t TrianglesDrawn() const { return _trianglesDrawn; }
    std::size_t Batches() const { return _batches; }
    // Whether the last frame was laid on the CPU.
    bool DrewOnCpu() const { return _onCpu; }
    // Whether it was drawn over the still picture, and how often that picture has been made.
    bool DrewFromCache() const { return _drewFromCache; }
    std::size_t CacheBuilds() const { return _cacheBuilds; }

private:
    struct Triangle {
        std::array<SDL_Vertex, 3> vertices;
        SDL_Texture* texture;
        // The texture's pixels, on the CPU only.
        const SDL_Surface* texels;
        bool opaque;
    };
    // A camera-facing square, copied rather than rasterised.
    struct Billboard {
        SDL_Texture* texture;
        const SDL_Surface* texels;
        SDL_Rect source;
        SDL_FRect pixels;
        SDL_Color tint;
    };
    // One part of a mesh, a glow or a puff of fog: its triangles, where it sorts, and the pixels
    // it may touch.
    struct Item {
        int layer;
        float depth;
        // Ties keep the order in which the scene lists things.
        std::uint64_t order;
        std::size_t first;
        std::size_t count;
        bool still;
        // A billboard instead of triangles; -1 for none.
        int billboard;
        glm::vec4 bounds;  // min x, min y, max x, max y in pixels
    };
    // How a frame maps the camera's viewport onto the output.
    struct View {
        glm::vec2 canvasOrigin{0.0f};
        float canvasHeight = 0.0f;
        const CanvasScaler* scaler = nullptr;
        SDL_Rect pixels{0, 0, 0, 0};
        SDL_FPoint ToPixel(glm::vec3 viewport) const;
    };
    // What an object looked like when last seen.
    struct ObjectState {
        const void* mesh = nullptr;
        glm::mat4 model{1.0f};
        glm::vec3 tint{1.0f};
        glm::vec3 emission{0.0f};
        float opacity = 1.0f;
        bool visible = true;
        bool Same(const ObjectState& other) const;
    };
    struct Tracked {
        const BoardObject* object = nullptr;
        ObjectState state;
        int stillFrames = 0;
        bool cached = false;
    };
    // Everything the still picture depends on besides the objects.
    struct Surroundings {
        glm::vec3 position{0.0f};
        glm::vec3 angles{0.0f};
        float fieldOfView = 0.0f;
        glm::vec2 lensShift{0.0f};
        glm::vec2 viewport{0.0f};
        SDL_Rect pixels{0, 0, 0, 0};
        glm::vec3 skyTop{0.0f};
        glm::vec3 skyBottom{0.0f};
        Lighting lighting;
        bool Same(const Surroundings& other) const;
    };

    // A texture's pixels read back for the CPU, while the texture lives.
    struct Texels {
        std::weak_ptr<SDL_Texture> texture;
        SurfacePtr pixels;
    };

    enum class Change { None, Settled, Moved };
    enum class Pick { All, Cached, Live };
    // Compares the scene with the last frame: Moved when something drawn in the still picture
    // (or around it) changed, Settled when it holds but an object has come to rest.
    Change Track(const BoardScene& scene, const Surroundings& now);
    void DrawSky(Renderer& renderer, const BoardScene& scene, const View& view, glm::ivec2 offset);
    // The parts of the picked objects' meshes, into those lists.
    void CollectMeshes(Renderer& renderer, const BoardScene& scene, const Lighting& lighting,
                       const View& view, Pick pick, std::vector<Triangle>& triangles,
                       std::vector<Item>& items);
    // The glows of the picked objects but those whose order is in `except` (sorted), if given.
    void CollectBillboards(Renderer& renderer, const BoardScene& scene, const View& view, Pick pick,
                           const std::vector<std::uint64_t>* except, bool still,
                           std::vector<Billboard>& billboards, std::vector<Item>& items);
    // The sprite's pixels for the CPU (read back the first time); null off the CPU or when they
    // cannot be read.
    const SDL_Surface* TexelsOf(Renderer& renderer, const Sprite& sprite);
    void DrawFog(const BoardScene& scene, Renderer& renderer, const Lighting& lighting, const View& view);
    void BuildCache(BoardScene& scene, Renderer& renderer, const View& view, const Lighting& lighting);
    // Sorts far to near and draws, moved by `offset` pixels.
    void SortAndSubmit(Renderer& renderer, std::vector<Item>& items, glm::vec2 offset);
    void Flush(Renderer& renderer, SDL_Texture* texture, bool opaque);
    // The items' triangles and glows laid by `_raster`, in the order given.
    void LayOnCpu(const std::vector<Item>& items, glm::vec2 offset);
    // The moving items and the still ones drawn after some moving item they overlap, into
    // `_submitted`; false when a glow of the picture is among them.
    bool PickOccluders(const std::vector<Item>& moving);

    // This frame lays its pixels itself, with `_raster`.
    bool _onCpu = false;
    TriangleRaster _raster;
    std::vector<Texels> _texels;
    std::vector<Triangle> _triangles;
    std::vector<Item> _items;
    std::vector<Billboard> _billboards;
    FogLayer _fog;
    std::vector<SDL_Vertex> _batchVertices;
    std::vector<int> _batchIndices;
    std::size_t _trianglesDrawn = 0;
    std::size_t _batches = 0;

    bool _caching = true;
    std::vector<Tracked> _tracked;
    Surroundings _surroundings;
    bool _hasSurroundings = false;
    // Frames since the still picture last stopped holding.
    int _steadyFrames = 0;
    TextureSlot _cache;
    SurfacePtr _cpuCache;
    bool _cacheOnCpu = false;
    bool _cacheValid = false;
    std::vector<Triangle> _stillTriangles;
    std::vector<Item> _stillItems;
    std::vector<Billboard> _stillBillboards;
    // The orders of the glows drawn in the still picture, not over it; sorted.
    std::vector<std::uint64_t> _glowsInPicture;
    // And of those left out of it, which stay out of the next one until something else changes.
    std::vector<std::uint64_t> _glowsLeftOut;
    std::vector<Item> _submitted;
    bool _drewFromCache = false;
    std::size_t _cacheBuilds = 0;
};

}  // namespace Whitmoor::Platform::Engine::Board
