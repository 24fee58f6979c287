/*
 * Paints a board scene into a canvas rectangle from far to near, so what is nearer covers what was
 * painted before it. Draw is the entry: Track compares the objects and the surroundings with the
 * last frame, and BuildCache paints what has held still into a picture. Later frames copy that
 * picture, paint the live items over it and repaint the still ones that PickOccluders finds in
 * front of them. The Collect methods fill pools of triangles and billboards along with sort items
 * pointing into them, and SortAndSubmit sends these to SDL or, when the renderer hands out its
 * output pixels, to the software raster.
 */
#include "Platform/Engine/Board/BoardRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "Platform/Engine/Board/BoardObject.h"
#include "Platform/Engine/Board/BoardScene.h"
#include "Platform/Engine/Render/Renderer.h"

namespace Whitmoor::Platform::Engine::Board {

namespace {

// Flat on the ground means no higher than this.
constexpr float GroundLevel = 1e-3f;
// Sort key of the glows, after every part of every object.
constexpr std::uint64_t GlowOrder = std::uint64_t{1} << 40;
// Sort layers: the ground and what stands on it. The fog is laid over it all afterwards, rather
// than between the houses: a puff sorted among them would need every still house in front of it
// painted again each frame, which costs the software renderer more than the fog.
constexpr int GroundLayer = 0;
constexpr int StandingLayer = 1;

// Clamps before scaling, so light above 1 saturates at 255 instead of wrapping round in the byte.
// It rounds to the nearest step: 0.5 gives 127.5 and so 128.
Uint8 ToByte(float value) {
    return static_cast<Uint8>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

SDL_Color ToColor(glm::vec3 rgb, float alpha) {
    return SDL_Color{ToByte(rgb.r), ToByte(rgb.g), ToByte(rgb.b), ToByte(alpha)};
}

// Where a sprite's texture coordinates sit in its (possibly shared) texture.
struct TextureWindow {
    SDL_Texture* texture = nullptr;
    // Pixels for the software raster. Of leaves them null, and the callers fill them in from
    // TexelsOf.
    const SDL_Surface* texels = nullptr;
    bool opaque = false;
    SDL_Rect source{0, 0, 0, 0};
    glm::vec2 offset{0.0f};
    glm::vec2 scale{1.0f};

    // An empty sprite, or a texture whose size can't be queried, yields a window with a null
    // texture. The callers test for that: meshes then draw plain colour, and glows are not drawn
    // at all.
    static TextureWindow Of(const Sprite& sprite) {
        TextureWindow window;
        if (sprite.IsEmpty()) {
            return window;
        }
        int w = 0;
        int h = 0;
        SDL_QueryTexture(sprite.texture.get(), nullptr, nullptr, &w, &h);
        if (w <= 0 || h <= 0) {
            return window;
        }
        window.texture = sprite.texture.get();
        window.opaque = sprite.opaque;
        // A source without width stands for the whole texture.
        window.source = sprite.source.w > 0 ? sprite.source : SDL_Rect{0, 0, w, h};
        window.offset = {static_cast<float>(window.source.x) / static_cast<float>(w),
                         static_cast<float>(window.source.y) / static_cast<float>(h)};
        window.scale = {static_cast<float>(window.source.w) / static_cast<float>(w),
                        static_cast<float>(window.source.h) / static_cast<float>(h)};
        return window;
    }
    // Turns coordinates within the sprite into coordinates within the texture. For a sprite at x
    // 64, 128 wide, in a texture of 256, offset is 0.25 and scale 0.5, so u 0.5 lands at 0.5 and u
    // 1 at 0.75.
    SDL_FPoint Map(glm::vec2 uv) const { return {offset.x + uv.x * scale.x, offset.y + uv.y * scale.y}; }
};

// Compares exactly, without tolerance: the smallest drift counts as a change and keeps an object,
// or the whole view, from being taken as still.
bool SameVec(glm::vec3 a, glm::vec3 b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Sources are compared pairwise by position in the list, so the same lamps in another order count
// as different lighting.
bool SameLighting(const Lighting& a, const Lighting& b) {
    if (!SameVec(a.ambient, b.ambient) || !SameVec(a.towardLight, b.towardLight) ||
        !SameVec(a.directional, b.directional) || a.emissionScale != b.emissionScale ||
        a.sources.size() != b.sources.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.sources.size(); ++i) {
        const auto& x = a.sources[i];
        const auto& y = b.sources[i];
        if (!SameVec(x.position, y.position) || !SameVec(x.color, y.color) || x.range != y.range) {
            return false;
        }
    }
    return true;
}

// Far to near, the ground first; ties in the scene's order.
bool DrawnBefore(int layerA, float depthA, std::uint64_t orderA, int layerB, float depthB,
                 std::uint64_t orderB) {
    if (layerA != layerB) {
        return layerA < layerB;
    }
    // Depth is a distance from the eye, so the larger one goes first: something 12 away is painted
    // before something 5 away. The order key settles equal depths, which std::sort alone would
    // leave in no fixed order.
    if (depthA != depthB) {
        return depthA > depthB;
    }
    return orderA < orderB;
}

// Boxes are left, top, right, bottom in pixels. With the slack, a box ending at 10 still overlaps
// one that starts at 10.8, since 10.8 is within 10 + 1.
bool Overlap(const glm::vec4& a, const glm::vec4& b) {
    // A pixel of slack: SDL fills the pixels whose centres fall inside.
    return a.x <= b.z + 1.0f && b.x <= a.z + 1.0f && a.y <= b.w + 1.0f && b.y <= a.w + 1.0f;
}

}  // namespace

// Turns y over: viewport y counts down from the top edge, canvas y the other way. With the origin
// at 0 and a height of 600, viewport y 0 becomes canvas y 600. The z of the projected point is not
// used.
SDL_FPoint BoardRenderer::View::ToPixel(glm::vec3 viewport) const {
    const glm::vec2 p =
        scaler->CanvasToPixel({canvasOrigin.x + viewport.x, canvasOrigin.y + canvasHeight - viewport.y});
    return SDL_FPoint{p.x, p.y};
}

// Covers what CollectMeshes reads from an object. A property added to the drawing has to be
// compared here too, or a change of it would go unnoticed while the object is in the picture.
// Meshes are compared by address, so editing one in place is not seen.
bool BoardRenderer::ObjectState::Same(const ObjectState& other) const {
    return mesh == other.mesh && model == other.model && SameVec(tint, other.tint) &&
           SameVec(emission, other.emission) && opacity == other.opacity && visible == other.visible;
}

// Anything that differs here spoils the whole picture, because camera, view size, sky and lighting
// go into every pixel of it.
bool BoardRenderer::Surroundings::Same(const Surroundings& other) const {
    return SameVec(position, other.position) && SameVec(angles, other.angles) &&
           fieldOfView == other.fieldOfView && lensShift == other.lensShift && viewport == other.viewport &&
           pixels.x == other.pixels.x && pixels.y == other.pixels.y && pixels.w == other.pixels.w &&
           pixels.h == other.pixels.h && SameVec(skyTop, other.skyTop) &&
           SameVec(skyBottom, other.skyBottom) && SameLighting(lighting, other.lighting);
}

// Drops both kinds of picture whichever way the switch goes, so that turning caching on again
// starts with a fresh build.
void BoardRenderer::SetCaching(bool caching) {
    _caching = caching;
    _cacheValid = false;
    _cache.Reset();
    _cpuCache.reset();
}

// Reading a texture back is done once for as long as that texture lives, and the result is kept in
// `_texels`. Returns null when SDL does the drawing, as the texture itself is used then.
const SDL_Surface* BoardRenderer::TexelsOf(Renderer& renderer, const Sprite& sprite) {
    if (!_onCpu || sprite.IsEmpty()) {
        return nullptr;
    }
    // Entries of textures since destroyed go first: their address may come back for another.
    std::erase_if(_texels, [](const Texels& entry) { return entry.texture.expired(); });
    for (const auto& entry : _texels) {
        if (entry.texture.lock() == sprite.texture) {
            return entry.pixels.get();
        }
    }
    _texels.push_back({sprite.texture, renderer.ReadPixels(sprite.texture.get())});
    return _texels.back().pixels.get();
}

// Counters and per-frame lists are reset before the first return, so an empty rectangle reports
// nothing drawn rather than the figures of the last frame.
void BoardRenderer::Draw(BoardScene& scene, Renderer& renderer, const Rect& canvasRect) {
    _triangles.clear();
    _items.clear();
    _billboards.clear();
    _trianglesDrawn = 0;
    _batches = 0;
    _drewFromCache = false;
    if (canvasRect.width <= 0.0f || canvasRect.height <= 0.0f) {
        return;
    }
    SDL_Surface* output = renderer.OutputPixels();
    _onCpu = output != nullptr;
    Camera& camera = scene.Camera();
    // Has to come before anything is projected, and before the viewport size is noted in the
    // surroundings.
    camera.SetViewportSize({canvasRect.width, canvasRect.height});
    View view;
    view.canvasOrigin = {canvasRect.x, canvasRect.y};
    view.canvasHeight = canvasRect.height;
    view.scaler = &renderer.Scaler();
    {
        const SDL_FPoint a = view.ToPixel({0.0f, 0.0f, 0.0f});
        const SDL_FPoint b = view.ToPixel({canvasRect.width, canvasRect.height, 0.0f});
        const glm::ivec2 output = renderer.OutputSize();
        // Rounds outwards and then clips to the output, so partly covered edge pixels belong to
        // the view: edges at 10.3 and 50.2 give columns 10 up to 51, a width of 41. A view wholly
        // outside ends with no width or height.
        const int left = std::max(0, static_cast<int>(std::floor(a.x)));
        const int top = std::max(0, static_cast<int>(std::floor(a.y)));
        const int right = std::min(output.x, static_cast<int>(std::ceil(b.x)));
        const int bottom = std::min(output.y, static_cast<int>(std::ceil(b.y)));
        view.pixels = {left, top, std::max(0, right - left), std::max(0, bottom - top)};
    }

    Surroundings now;
    now.position = camera.Position();
    now.angles = camera.EulerAngles();
    now.fieldOfView = camera.FieldOfView();
    now.lensShift = camera.LensShift();
    now.viewport = camera.ViewportSize();
    now.pixels = view.pixels;
    now.skyTop = scene.SkyTop();
    now.skyBottom = scene.SkyBottom();
    now.lighting = Lighting::From(scene);
    // Track compares with the surroundings of the last frame, so these may only be overwritten
    // after it has returned.
    const Change change = Track(scene, now);
    _surroundings = now;
    _hasSurroundings = true;
    const Lighting& lighting = _surroundings.lighting;

    // Moved restarts the count of steady frames, so with a camera in motion no picture is made
    // only to be thrown away on the next frame. Settled leaves the count running, and the picture
    // can be rebuilt in this same frame with the newly still object in it.
    if (change == Change::Moved) {
        _cacheValid = false;
        _steadyFrames = 0;
    } else {
        ++_steadyFrames;
    }
    // A picture made for the other way of drawing is of no use: one is a surface, the other a
    // texture.
    if (change == Change::Settled || _cacheOnCpu != _onCpu) {
        _cacheValid = false;
    }
    // The list of glows kept out of the picture holds only while nothing changes. Once something
    // does, every glow of a still object gets another chance to go in.
    if (change != Change::None) {
        _glowsLeftOut.clear();
    }
    // A picture is worth making once things hold still for a frame.
    const bool useCache =
        _caching && view.pixels.w > 0 && view.pixels.h > 0 && (_cacheValid || _steadyFrames >= 1);
    // Paints the whole scene without the picture. The lists are cleared again because a frame that
    // set out to use the picture may already have filled them. No object may stay marked as
    // cached, or Track would report a move for a picture that isn't in use.
    const auto drawAnew = [&] {
        for (auto& tracked : _tracked) {
            tracked.cached = false;
        }
        _triangles.clear();
        _items.clear();
        _billboards.clear();
        CollectMeshes(renderer, scene, lighting, view, Pick::All, _triangles, _items);
        CollectBillboards(renderer, scene, view, Pick::All, nullptr, false, _billboards, _items);
        _raster.SetTarget(output, renderer.ClipPixels());
        DrawSky(renderer, scene, view, {0, 0});
        SortAndSubmit(renderer, _items, {0.0f, 0.0f});
        DrawFog(scene, renderer, lighting, view);
    };
    if (!useCache) {
        drawAnew();
        return;
    }
    // The marks are set only when a picture is about to be built and then stay as they are, so
    // they tell which objects are in it. Objects settling later wait for the next build.
    if (!_cacheValid) {
        for (auto& tracked : _tracked) {
            tracked.cached = tracked.stillFrames >= SettleFrames && tracked.state.opacity >= 1.0f;
        }
    }
    // Must come before BuildCache, which takes the live parts in `_items` as the things that move
    // under the still glows.
    CollectMeshes(renderer, scene, lighting, view, Pick::Live, _triangles, _items);
    if (!_cacheValid) {
        BuildCache(scene, renderer, view, lighting);
    }
    // Asks for the glows of all objects, not just the live ones: a still object's glow that was
    // left out of the picture has to be painted every frame. Those already in it are excepted, or
    // they would be blended twice.
    CollectBillboards(renderer, scene, view, Pick::All, _cacheValid ? &_glowsInPicture : nullptr, false,
                      _billboards, _items);
    if (!PickOccluders(_items)) {
        // Something moved under a glow in the picture: this frame is drawn anew, the next makes a
        // picture with that glow left out.
        _cacheValid = false;
        drawAnew();
        return;
    }
    _drewFromCache = true;
    if (_onCpu) {
        // Set after BuildCache, which points the raster at the picture while it paints there.
        _raster.SetTarget(output, renderer.ClipPixels());
        _raster.Copy(_cpuCache.get(), {view.pixels.x, view.pixels.y});
    } else {
        const SDL_Rect whole{0, 0, view.pixels.w, view.pixels.h};
        SDL_RenderCopy(renderer.Raw(), _cache.Get(), &whole, &view.pixels);
    }
    // `_submitted` was filled by PickOccluders and holds the live items along with the still ones
    // to repaint. The picture lies in place already, so no offset is needed.
    SortAndSubmit(renderer, _submitted, {0.0f, 0.0f});
    DrawFog(scene, renderer, lighting, view);
}

// Returns the strongest change found: Moved when the picture can't be kept, Settled when it is
// still right but one more object could join it, None otherwise. Objects outside the picture may
// move without either.
BoardRenderer::Change BoardRenderer::Track(const BoardScene& scene, const Surroundings& now) {
    Change change = Change::None;
    const auto& objects = scene.Objects();
    // Objects are matched by address and position in the list, because the sort keys are built
    // from the index. A mere reordering therefore counts as a new list.
    bool sameList = objects.size() == _tracked.size();
    for (std::size_t i = 0; sameList && i < objects.size(); ++i) {
        sameList = objects[i].get() == _tracked[i].object;
    }
    if (!sameList) {
        // Keep what is known of the objects still there; the picture must go.
        std::vector<Tracked> next(objects.size());
        for (std::size_t i = 0; i < objects.size(); ++i) {
            next[i].object = objects[i].get();
            for (const auto& old : _tracked) {
                if (old.object == next[i].object) {
                    next[i].state = old.state;
                    next[i].stillFrames = old.stillFrames;
                    break;
                }
            }
        }
        _tracked = std::move(next);
        change = Change::Moved;
    }
    if (!_hasSurroundings || !now.Same(_surroundings)) {
        change = Change::Moved;
    }
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const BoardObject& object = *objects[i];
        Tracked& tracked = _tracked[i];
        ObjectState state;
        state.mesh = object.GetMesh().get();
        state.model = object.LocalToWorld();
        state.tint = object.Tint();
        state.emission = object.Emission();
        state.opacity = object.Opacity();
        state.visible = object.IsVisible();
        if (!state.Same(tracked.state)) {
            tracked.state = state;
            tracked.stillFrames = 0;
            // Only an object that is in the picture spoils it by changing. One that moves every
            // frame was never put in and costs no rebuild.
            if (tracked.cached) {
                change = Change::Moved;
            }
        } else if (tracked.stillFrames < SettleFrames) {
            // The count stops at SettleFrames, so an object reports Settled once, on the frame it
            // gets there, and not on each frame after.
            ++tracked.stillFrames;
            // Translucent objects stay out of the picture: repainting them over it would blend twice.
            if (tracked.stillFrames == SettleFrames && state.opacity >= 1.0f && change == Change::None) {
                change = Change::Settled;
            }
        }
    }
    // Without the picture no object is in one, so the marks go. The still counts stay, and the
    // next build can take in at once all that held still long enough.
    if (change == Change::Moved) {
        for (auto& tracked : _tracked) {
            tracked.cached = false;
        }
    }
    return change;
}

// The offset moves the rows from their place on the screen into the picture, whose corner is at 0,
// 0. It is zero when painting to the output.
void BoardRenderer::DrawSky(Renderer& renderer, const BoardScene& scene, const View& view,
                            glm::ivec2 offset) {
    // Row by row: the gradient runs top to bottom only, and filled rows cost far less than two
    // shaded triangles the size of the view.
    const glm::vec3 top = scene.SkyTop();
    const glm::vec3 bottom = scene.SkyBottom();
    const float from = view.ToPixel({0.0f, 0.0f, 0.0f}).y;
    const float to = view.ToPixel({0.0f, view.canvasHeight, 0.0f}).y;
    const float span = std::max(1e-3f, to - from);
    for (int y = view.pixels.y; y < view.pixels.y + view.pixels.h; ++y) {
        // Samples at the middle of the pixel row: for a view from 0 to 100, row 0 gets t 0.005 and
        // row 99 gets 0.995. The gradient spans the whole canvas rectangle, so a view cut off by
        // the output shows only its part of it.
        const float t = std::clamp((static_cast<float>(y) + 0.5f - from) / span, 0.0f, 1.0f);
        const SDL_Rect row{view.pixels.x + offset.x, y + offset.y, view.pixels.w, 1};
        const SDL_Color color = ToColor(glm::mix(top, bottom, t), 1.0f);
        if (_onCpu) {
            _raster.Fill(row, color);
        } else {
            renderer.FillPixels(row, color);
        }
    }
}

// Turns the parts of the picked objects into shaded screen triangles, with one sort item for each
// part that has any left. The item holds a range in the given vector, so Pick::Cached must be
// paired with the still pool: the item's still flag later decides which pool is read.
void BoardRenderer::CollectMeshes(Renderer& renderer, const BoardScene& scene, const Lighting& lighting,
                                  const View& view, Pick pick, std::vector<Triangle>& triangles,
                                  std::vector<Item>& items) {
    const Camera& camera = scene.Camera();
    const glm::vec3 eye = camera.Position();
    const auto& objects = scene.Objects();
    std::vector<TextureWindow> textures;
    for (std::size_t index = 0; index < objects.size(); ++index) {
        const bool cached = index < _tracked.size() && _tracked[index].cached;
        if ((pick == Pick::Cached && !cached) || (pick == Pick::Live && cached)) {
            continue;
        }
        const BoardObject& object = *objects[index];
        const auto& mesh = object.GetMesh();
        if (!object.IsVisible() || !mesh || object.Opacity() <= 0.0f) {
            continue;
        }
        // Kept in step with the mesh's own list, empty sprites included, since a material refers
        // to its texture by index.
        textures.clear();
        for (const auto& sprite : mesh->textures) {
            textures.push_back(TextureWindow::Of(sprite));
            textures.back().texels = TexelsOf(renderer, sprite);
        }
        const glm::mat4 model = object.LocalToWorld();
        // The inverse transpose keeps normals at right angles to their surfaces when the model is
        // scaled unevenly.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
        const glm::vec3 tint = object.Tint();
        const glm::vec3 emission = object.Emission();
        const float opacity = object.Opacity();
        for (std::size_t partIndex = 0; partIndex < mesh->parts.size(); ++partIndex) {
            const auto& part = mesh->parts[partIndex];
            const std::size_t first = triangles.size();
            float highest = std::numeric_limits<float>::lowest();
            glm::vec4 bounds(std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                             std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest());
            for (const auto& triangle : part.triangles) {
                std::array<glm::vec3, 3> world;
                for (std::size_t i = 0; i < 3; ++i) {
                    world[i] = glm::vec3(model * glm::vec4(triangle.points[i], 1.0f));
                    // Measured before the triangles turned away are dropped, so a part's layer
                    // does not depend on where the camera stands.
                    highest = std::max(highest, world[i].y);
                }
                const glm::vec3 normal = glm::normalize(normalMatrix * triangle.normal);
                // Drops triangles seen from behind or edge on. The test runs in world space, which
                // saves projecting and lighting them.
                if (glm::dot(normal, world[0] - eye) >= 0.0f) {
                    continue;
                }
                Triangle out{};
                bool visible = true;
                const Material& material = triangle.material;
                const TextureWindow* window =
                    material.texture >= 0 && static_cast<std::size_t>(material.texture) < textures.size()
                        ? &textures[static_cast<std::size_t>(material.texture)]
                        : nullptr;
                for (std::size_t i = 0; i < 3 && visible; ++i) {
                    const auto projected = camera.WorldToViewport(world[i]);
                    // A triangle with a corner that can't be projected is dropped whole; it is not
                    // cut at the edge.
                    if (!projected) {
                        visible = false;
                        break;
                    }
                    const glm::vec3 shade = lighting.Shade(world[i], normal, material, tint, emission);
                    out.vertices[i].position = view.ToPixel(*projected);
                    out.vertices[i].color = ToColor(shade, material.alpha * opacity);
                    out.vertices[i].tex_coord = window != nullptr && window->texture != nullptr
                                                    ? window->Map(triangle.uvs[i])
                                                    : SDL_FPoint{0, 0};
                }
                if (!visible) {
                    continue;
                }
                out.texture = window != nullptr ? window->texture : nullptr;
                out.texels = window != nullptr ? window->texels : nullptr;
                // Looks at the rounded bytes rather than at the alpha values: 0.999 becomes 255
                // and counts as opaque, 0.998 becomes 254 and is blended. All three corners must
                // agree, as alpha runs between them.
                out.opaque = (out.texture == nullptr || window->opaque) && out.vertices[0].color.a == 255 &&
                             out.vertices[1].color.a == 255 && out.vertices[2].color.a == 255;
                for (const auto& vertex : out.vertices) {
                    bounds = {std::min(bounds.x, vertex.position.x), std::min(bounds.y, vertex.position.y),
                              std::max(bounds.z, vertex.position.x), std::max(bounds.w, vertex.position.y)};
                }
                triangles.push_back(out);
            }
            if (triangles.size() > first) {
                // The whole part is sorted by the distance of its centre, and its triangles keep
                // the mesh's order among themselves. The key puts the object's index above 20 bits
                // of part number, so object 3, part 2 gets 3145730. Both numbers must stay below
                // 2^20 for the keys to remain distinct and under GlowOrder.
                const glm::vec3 center(model * glm::vec4(part.center, 1.0f));
                items.push_back({highest <= GroundLevel ? GroundLayer : StandingLayer,
                                 glm::distance(center, eye),
                                 (static_cast<std::uint64_t>(index) << 20) | partIndex, first,
                                 triangles.size() - first, pick == Pick::Cached, -1, bounds});
            }
        }
    }
}

void BoardRenderer::CollectBillboards(Renderer& renderer, const BoardScene& scene, const View& view,
                                      Pick pick, const std::vector<std::uint64_t>* except, bool still,
                                      std::vector<Billboard>& billboards, std::vector<Item>& items) {
    // Camera-facing squares stay squares on the screen: each is one copy of its picture.
    const Camera& camera = scene.Camera();
    const glm::vec3 eye = camera.Position();
    auto billboard = [&](glm::vec3 center, float size, SDL_Color color, const TextureWindow& picture,
                         float depth, std::uint64_t order, int layer) {
        // Half the diagonal of the square, so that two projected corners are enough to place it.
        const glm::vec3 half = (camera.Right() + camera.Up()) * (size * 0.5f);
        const auto low = camera.WorldToViewport(center - half);
        const auto high = camera.WorldToViewport(center + half);
        if (!low || !high) {
            return;
        }
        const SDL_FPoint a = view.ToPixel(*low);
        const SDL_FPoint b = view.ToPixel(*high);
        glm::vec4 bounds(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
        // Only the part inside the view, with the matching part of the picture: the software
        // renderer scales a copy that crosses the output's edge through a surface of its own.
        const glm::vec4 area(static_cast<float>(view.pixels.x), static_cast<float>(view.pixels.y),
                             static_cast<float>(view.pixels.x + view.pixels.w),
                             static_cast<float>(view.pixels.y + view.pixels.h));
        const glm::vec2 extent(bounds.z - bounds.x, bounds.w - bounds.y);
        if (extent.x <= 0.0f || extent.y <= 0.0f || bounds.x >= area.z || bounds.y >= area.w ||
            bounds.z <= area.x || bounds.w <= area.y) {
            return;
        }
        SDL_Rect source = picture.source;
        const glm::vec2 perTexel(extent.x / static_cast<float>(source.w),
                                 extent.y / static_cast<float>(source.h));
        // Whole texels cut off each side, so that the rest lands where it would have.
        const int cutLeft = std::max(0, static_cast<int>(std::floor((area.x - bounds.x) / perTexel.x)));
        const int cutTop = std::max(0, static_cast<int>(std::floor((area.y - bounds.y) / perTexel.y)));
        const int cutRight = std::max(0, static_cast<int>(std::floor((bounds.z - area.z) / perTexel.x)));
        const int cutBottom = std::max(0, static_cast<int>(std::floor((bounds.w - area.w) / perTexel.y)));
        // A worked case: a glow 100 pixels wide from 50 texels has 2 pixels per texel. Starting 25
        // pixels left of the view it loses floor(12.5) = 12 texels, and its left edge moves from
        // -25 to -1. Less than one texel is left sticking out on each side.
        if (cutLeft + cutRight >= source.w || cutTop + cutBottom >= source.h) {
            return;
        }
        source = {source.x + cutLeft, source.y + cutTop, source.w - cutLeft - cutRight,
                  source.h - cutTop - cutBottom};
        bounds = {bounds.x + static_cast<float>(cutLeft) * perTexel.x,
                  bounds.y + static_cast<float>(cutTop) * perTexel.y,
                  bounds.z - static_cast<float>(cutRight) * perTexel.x,
                  bounds.w - static_cast<float>(cutBottom) * perTexel.y};
        billboards.push_back({picture.texture, picture.texels, source,
                              SDL_FRect{bounds.x, bounds.y, bounds.z - bounds.x, bounds.w - bounds.y},
                              color});
        items.push_back({layer, depth, order, 0, 0, still, static_cast<int>(billboards.size() - 1), bounds});
    };
    const float darkness = scene.Darkness();
    TextureWindow glow = TextureWindow::Of(scene.Textures().glow);
    glow.texels = TexelsOf(renderer, scene.Textures().glow);
    if (glow.texture != nullptr && darkness > 0.02f) {
        std::uint64_t order = GlowOrder;
        const auto& objects = scene.Objects();
        for (std::size_t index = 0; index < objects.size(); ++index) {
            const BoardObject& object = *objects[index];
            if (!object.IsVisible() || !object.GetMesh()) {
                continue;
            }
            const bool cached = index < _tracked.size() && _tracked[index].cached;
            // Pick::Cached wants the marked objects and Pick::Live the others, so one comparison
            // serves both.
            const bool picked = pick == Pick::All || (pick == Pick::Cached) == cached;
            for (const auto& halo : object.GetMesh()->glows) {
                // Counted before any glow is skipped, so a glow gets the same number whichever
                // pick or exceptions are given. BuildCache and Draw know glows by these numbers
                // alone. The exceptions must be sorted for the binary search.
                const std::uint64_t at = order++;
                if (!picked ||
                    (except != nullptr && std::binary_search(except->begin(), except->end(), at))) {
                    continue;
                }
                const glm::vec3 position = object.TransformPoint(halo.position);
                // Brought forward by 0.05, so a glow is painted after the lamp it surrounds: with
                // both 10 away, the glow sorts at 9.95. It belongs to the standing layer, so it
                // also lies over all ground parts.
                billboard(position, halo.size, ToColor(halo.color, halo.alpha * darkness * object.Opacity()),
                          glow, glm::distance(position, eye) - 0.05f, at, StandingLayer);
            }
        }
    }
}

// Gathers the puffs in `_fog` and lays them over the finished frame in one go. It runs after the
// picture has been copied or the scene painted, so fog is never part of the picture and may drift
// without spoiling it.
void BoardRenderer::DrawFog(const BoardScene& scene, Renderer& renderer, const Lighting& lighting,
                            const View& view) {
    const FogCoverage& coverage = scene.Textures().fog;
    if (coverage.IsEmpty() || !scene.Fog().IsEnabled() || view.pixels.w <= 0 || view.pixels.h <= 0) {
        return;
    }
    // The puff's outer rim is all but clear (under 1 % of its alpha beyond nine tenths of its
    // radius): it is left out, a fifth fewer pixels to lay.
    const int rim = coverage.size / 20;
    const SDL_Rect window{rim, rim, coverage.size - 2 * rim, coverage.size - 2 * rim};
    // The square shrinks along with its window, so the puff keeps its scale. A size of 128 gives a
    // rim of 6, a window of 116 and a factor of about 0.906.
    const float fogScale = static_cast<float>(window.w) / static_cast<float>(coverage.size);
    const Camera& camera = scene.Camera();
    const glm::vec3 corner = camera.Right() + camera.Up();
    const auto& settings = scene.Fog().GetSettings();
    _fog.Begin({view.pixels.w, view.pixels.h});
    for (const auto& particle : scene.Fog().Particles()) {
        const float alpha = settings.alpha * particle.Fade();
        // Fainter than about one step in 255, the puff would hardly show.
        if (alpha <= 0.004f) {
            continue;
        }
        const glm::vec3 half = corner * (particle.size * fogScale * 0.5f);
        const auto low = camera.WorldToViewport(particle.position - half);
        const auto high = camera.WorldToViewport(particle.position + half);
        if (!low || !high) {
            continue;
        }
        const SDL_FPoint a = view.ToPixel(*low);
        const SDL_FPoint b = view.ToPixel(*high);
        // Positions in the fog count from the view's corner, not the output's, to match the size
        // given to Begin.
        const float left = std::min(a.x, b.x) - static_cast<float>(view.pixels.x);
        const float top = std::min(a.y, b.y) - static_cast<float>(view.pixels.y);
        _fog.Add(coverage, window, SDL_FRect{left, top, std::abs(b.x - a.x), std::abs(b.y - a.y)}, alpha);
    }
    // The fog takes the light of the moment, without the lamps.
    const glm::vec3 lit =
        settings.color * glm::min(glm::vec3(1.0f), lighting.ambient * 1.6f + lighting.directional * 0.45f);
    _fog.Draw(renderer, {view.pixels.x, view.pixels.y}, ToColor(lit, 1.0f));
}

// Paints the marked objects into a picture the size of the view and sets `_cacheValid` once that
// is done. The still pools it fills must outlive the call: as long as the picture is used,
// PickOccluders and SortAndSubmit take from them what has to be painted again. The drawing done
// here also counts in the frame's totals.
void BoardRenderer::BuildCache(BoardScene& scene, Renderer& renderer, const View& view,
                               const Lighting& lighting) {
    SDL_Renderer* raw = renderer.Raw();
    const glm::ivec2 size(view.pixels.w, view.pixels.h);
    _stillTriangles.clear();
    _stillItems.clear();
    _stillBillboards.clear();
    _glowsInPicture.clear();
    CollectMeshes(renderer, scene, lighting, view, Pick::Cached, _stillTriangles, _stillItems);
    CollectBillboards(renderer, scene, view, Pick::Cached, nullptr, true, _stillBillboards, _stillItems);
    // PickOccluders walks this list once from front to end and relies on it being in drawing
    // order. The removals below keep that order.
    std::sort(_stillItems.begin(), _stillItems.end(), [](const Item& a, const Item& b) {
        return DrawnBefore(a.layer, a.depth, a.order, b.layer, b.depth, b.order);
    });
    // The glows of still objects go into the picture too, but for those that something moving
    // (`_items`, and the glows of moving objects) passes under: painted again over it, a glow
    // would be blended twice where it lies over the picture. Each one left out may leave out more.
    std::vector<Item> moving = _items;
    {
        // Only the boxes and sort keys of these glows matter for the test, so the billboards
        // themselves can be thrown away.
        std::vector<Billboard> unused;
        CollectBillboards(renderer, scene, view, Pick::Live, nullptr, false, unused, moving);
    }
    // Those left out of the last picture stay out while nothing else changes: an object swinging
    // to and fro would otherwise have the picture made again at every swing.
    std::erase_if(_stillItems, [&](const Item& item) {
        if (item.billboard < 0 ||
            !std::binary_search(_glowsLeftOut.begin(), _glowsLeftOut.end(), item.order)) {
            return false;
        }
        moving.push_back(item);
        return true;
    });
    // Each round that fails moves at least one glow from the still items to the moving ones, so
    // the loop ends. The entries of `_submitted` from moving.size() on are the still items picked
    // for repainting. Glows among them leave the picture, and the next round tests what they in
    // turn pass under.
    while (!PickOccluders(moving)) {
        for (std::size_t i = moving.size(); i < _submitted.size(); ++i) {
            if (_submitted[i].billboard >= 0) {
                moving.push_back(_submitted[i]);
                std::erase_if(_stillItems, [order = _submitted[i].order](const Item& item) {
                    return item.billboard >= 0 && item.order == order;
                });
            }
        }
    }
    // What remains is what the picture really holds. Draw excepts just these glows from its own
    // collecting.
    for (const Item& item : _stillItems) {
        if (item.billboard >= 0) {
            _glowsInPicture.push_back(item.order);
        }
    }
    std::sort(_glowsInPicture.begin(), _glowsInPicture.end());
    _glowsLeftOut.clear();
    // Remembered for a rebuild with nothing else changed. The glows of live objects get on the
    // list as well, which does no harm, since it is only used to filter the still items.
    for (const Item& item : moving) {
        if (item.billboard >= 0) {
            _glowsLeftOut.push_back(item.order);
        }
    }
    std::sort(_glowsLeftOut.begin(), _glowsLeftOut.end());
    // Shifts screen positions so that the view's corner falls on the picture's 0, 0.
    const glm::ivec2 offset(-view.pixels.x, -view.pixels.y);
    _cacheOnCpu = _onCpu;
    if (_onCpu) {
        _cache.Reset();
        // The surface is used again while the view keeps its size; the sky painted first covers
        // what it held.
        if (!_cpuCache || _cpuCache->w != size.x || _cpuCache->h != size.y) {
            _cpuCache.reset(SDL_CreateRGBSurfaceWithFormat(0, size.x, size.y, 32, SDL_PIXELFORMAT_ARGB8888));
        }
        if (!_cpuCache) {
            return;
        }
        _raster.SetTarget(_cpuCache.get(), {0, 0, size.x, size.y});
        DrawSky(renderer, scene, view, offset);
        SortAndSubmit(renderer, _stillItems, offset);
        _cacheValid = true;
        ++_cacheBuilds;
        return;
    }
    _cpuCache.reset();
    // Opaque throughout: copied, never blended.
    SDL_Texture* cache = _cache.Ensure(raw, SDL_TEXTUREACCESS_TARGET, size, SDL_BLENDMODE_NONE);
    if (cache == nullptr) {
        return;
    }
    // The target is put back afterwards, so that the rest of the frame goes where the caller was
    // drawing.
    SDL_Texture* previous = SDL_GetRenderTarget(raw);
    if (SDL_SetRenderTarget(raw, cache) != 0) {
        _cache.Reset();
        return;
    }
    DrawSky(renderer, scene, view, offset);
    SortAndSubmit(renderer, _stillItems, offset);
    SDL_SetRenderTarget(raw, previous);
    _cacheValid = true;
    ++_cacheBuilds;
}

// Leaves its result in `_submitted`: the moving items first, then the still ones to repaint.
// Returns false if a still glow is among these, since blending it over the picture would brighten
// it twice.
bool BoardRenderer::PickOccluders(const std::vector<Item>& moving) {
    // A still item drawn after a moving one it overlaps must be painted again over it; so must
    // every still item drawn after one painted again, where they overlap, or the repainted one
    // would cover what stands in front of it. One drawn before lies under it in the picture already.
    _submitted = moving;
    bool glowsKept = true;
    const std::size_t first = _submitted.size();
    for (const Item& still : _stillItems) {
        // For a figure 8 away, an overlapping house 5 away is picked, being drawn later, and one
        // 12 away is not. From `first` on the entries are still items picked earlier, hence drawn
        // before this one, so overlapping is enough.
        for (std::size_t i = 0; i < _submitted.size(); ++i) {
            const Item& drawn = _submitted[i];
            if ((i >= first ||
                 DrawnBefore(drawn.layer, drawn.depth, drawn.order, still.layer, still.depth, still.order)) &&
                Overlap(drawn.bounds, still.bounds)) {
                // The push may move the entries that `drawn` refers to, so the loop has to end
                // here. It also keeps a still item from being picked twice.
                _submitted.push_back(still);
                glowsKept = glowsKept && still.billboard < 0;
                break;
            }
        }
    }
    return glowsKept;
}

// Sorts the given list in place, then draws it. Neighbouring triangles with the same texture and
// blending are gathered into one call, but never across a change of either, as the far to near
// order must hold.
void BoardRenderer::SortAndSubmit(Renderer& renderer, std::vector<Item>& items, glm::vec2 offset) {
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return DrawnBefore(a.layer, a.depth, a.order, b.layer, b.depth, b.order);
    });
    if (_onCpu) {
        LayOnCpu(items, offset);
        return;
    }
    SDL_Texture* current = nullptr;
    bool currentOpaque = false;
    for (const auto& item : items) {
        if (item.billboard >= 0) {
            // Triangles gathered so far lie behind this billboard and must reach the renderer
            // before it does.
            Flush(renderer, current, currentOpaque);
            const Billboard& b =
                (item.still ? _stillBillboards : _billboards)[static_cast<std::size_t>(item.billboard)];
            const SDL_FRect pixels{b.pixels.x + offset.x, b.pixels.y + offset.y, b.pixels.w, b.pixels.h};
            renderer.CopyPixels(b.texture, &b.source, pixels, b.tint);
            ++_batches;
            continue;
        }
        const std::vector<Triangle>& pool = item.still ? _stillTriangles : _triangles;
        for (std::size_t i = item.first; i < item.first + item.count; ++i) {
            const Triangle& triangle = pool[i];
            if (triangle.texture != current || triangle.opaque != currentOpaque) {
                // The batch still belongs to the old texture, so it goes out before the new one is
                // noted. On the very first triangle the batch is empty and nothing is sent.
                Flush(renderer, current, currentOpaque);
                current = triangle.texture;
                currentOpaque = triangle.opaque;
            }
            // Indices count from the start of the batch: its third triangle uses 6, 7 and 8.
            const int base = static_cast<int>(_batchVertices.size());
            for (const SDL_Vertex& vertex : triangle.vertices) {
                SDL_Vertex moved = vertex;
                moved.position.x += offset.x;
                moved.position.y += offset.y;
                _batchVertices.push_back(moved);
            }
            _batchIndices.insert(_batchIndices.end(), {base, base + 1, base + 2});
            ++_trianglesDrawn;
        }
    }
    // Sends the last batch, which no change of texture has pushed out.
    Flush(renderer, current, currentOpaque);
}

// The software counterpart of the loop in SortAndSubmit, for items already sorted. Triangles are
// laid one at a time, so nothing is gathered and `_batches` merely counts the runs that share a
// texture and blending.
void BoardRenderer::LayOnCpu(const std::vector<Item>& items, glm::vec2 offset) {
    const SDL_Texture* current = nullptr;
    bool currentOpaque = false;
    bool any = false;
    for (const auto& item : items) {
        if (item.billboard >= 0) {
            const Billboard& b =
                (item.still ? _stillBillboards : _billboards)[static_cast<std::size_t>(item.billboard)];
            _raster.CopyBlended(
                b.texels, b.source,
                SDL_FRect{b.pixels.x + offset.x, b.pixels.y + offset.y, b.pixels.w, b.pixels.h}, b.tint);
            ++_batches;
            // Makes the next triangle start a new run even with the same texture, as the flush
            // before a billboard does on the other path.
            any = false;
            continue;
        }
        const std::vector<Triangle>& pool = item.still ? _stillTriangles : _triangles;
        for (std::size_t i = item.first; i < item.first + item.count; ++i) {
            const Triangle& triangle = pool[i];
            if (!any || triangle.texture != current || triangle.opaque != currentOpaque) {
                ++_batches;
                any = true;
                current = triangle.texture;
                currentOpaque = triangle.opaque;
            }
            std::array<SDL_Vertex, 3> moved = triangle.vertices;
            for (SDL_Vertex& vertex : moved) {
                vertex.position.x += offset.x;
                vertex.position.y += offset.y;
            }
            // Opaque triangles are laid without blending.
            _raster.Draw(moved.data(), triangle.texels, !triangle.opaque);
            ++_trianglesDrawn;
        }
    }
}

// The texture and blending passed in must be those the gathered triangles were collected under.
// Empty batches are neither sent nor counted, so callers may flush freely.
void BoardRenderer::Flush(Renderer& renderer, SDL_Texture* texture, bool opaque) {
    if (_batchVertices.empty()) {
        return;
    }
    renderer.DrawTriangles(texture, _batchVertices, _batchIndices, opaque);
    ++_batches;
    _batchVertices.clear();
    _batchIndices.clear();
}

}  // namespace Whitmoor::Platform::Engine::Board
