#include "Platform/Engine/Board/BoardRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "Platform/Engine/Board/BoardObject.h"
#include "Platform/Engine/Board/BoardScene.h"
#include "Platform/Engine/Board/Lighting.h"
#include "Platform/Engine/Render/Renderer.h"

namespace Whitmoor::Platform::Engine::Board {

namespace {

// Flat on the ground means no higher than this.
constexpr float GroundLevel = 1e-3f;

Uint8 ToByte(float value) {
    return static_cast<Uint8>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

SDL_Color ToColor(glm::vec3 rgb, float alpha) {
    return SDL_Color{ToByte(rgb.r), ToByte(rgb.g), ToByte(rgb.b), ToByte(alpha)};
}

// Where a sprite's texture coordinates sit in its (possibly shared) texture.
struct TextureWindow {
    SDL_Texture* texture = nullptr;
    glm::vec2 offset{0.0f};
    glm::vec2 scale{1.0f};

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
        const SDL_Rect s = sprite.source.w > 0 ? sprite.source : SDL_Rect{0, 0, w, h};
        window.offset = {static_cast<float>(s.x) / static_cast<float>(w),
                         static_cast<float>(s.y) / static_cast<float>(h)};
        window.scale = {static_cast<float>(s.w) / static_cast<float>(w),
                        static_cast<float>(s.h) / static_cast<float>(h)};
        return window;
    }
    SDL_FPoint Map(glm::vec2 uv) const { return {offset.x + uv.x * scale.x, offset.y + uv.y * scale.y}; }
};

}  // namespace

void BoardRenderer::Draw(BoardScene& scene, Renderer& renderer, const Rect& canvasRect) {
    _triangles.clear();
    _items.clear();
    _trianglesDrawn = 0;
    _batches = 0;
    if (canvasRect.width <= 0.0f || canvasRect.height <= 0.0f) {
        return;
    }
    Camera& camera = scene.Camera();
    camera.SetViewportSize({canvasRect.width, canvasRect.height});
    const CanvasScaler& scaler = renderer.Scaler();
    auto toPixel = [&](glm::vec3 viewport) {
        const glm::vec2 p =
            scaler.CanvasToPixel({canvasRect.x + viewport.x, canvasRect.y + canvasRect.height - viewport.y});
        return SDL_FPoint{p.x, p.y};
    };

    // The sky, one gradient behind everything.
    {
        const SDL_Color top = ToColor(scene.SkyTop(), 1.0f);
        const SDL_Color bottom = ToColor(scene.SkyBottom(), 1.0f);
        const SDL_FPoint a = toPixel({0.0f, 0.0f, 0.0f});
        const SDL_FPoint b = toPixel({canvasRect.width, canvasRect.height, 0.0f});
        _batchVertices = {{{a.x, a.y}, top, {0, 0}},
                          {{b.x, a.y}, top, {0, 0}},
                          {{b.x, b.y}, bottom, {0, 0}},
                          {{a.x, b.y}, bottom, {0, 0}}};
        _batchIndices = {0, 1, 2, 0, 2, 3};
        renderer.DrawTriangles(nullptr, _batchVertices, _batchIndices);
        _batchVertices.clear();
        _batchIndices.clear();
    }

    const Lighting lighting = Lighting::From(scene);
    const glm::vec3 eye = camera.Position();

    for (const auto& object : scene.Objects()) {
        const auto& mesh = object->GetMesh();
        if (!object->IsVisible() || !mesh || object->Opacity() <= 0.0f) {
            continue;
        }
        std::vector<TextureWindow> textures;
        textures.reserve(mesh->textures.size());
        for (const auto& sprite : mesh->textures) {
            textures.push_back(TextureWindow::Of(sprite));
        }
        const glm::mat4 model = object->LocalToWorld();
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
        const glm::vec3 tint = object->Tint();
        const glm::vec3 emission = object->Emission();
        const float opacity = object->Opacity();
        for (const auto& part : mesh->parts) {
            const std::size_t first = _triangles.size();
            float highest = std::numeric_limits<float>::lowest();
            for (const auto& triangle : part.triangles) {
                std::array<glm::vec3, 3> world;
                for (std::size_t i = 0; i < 3; ++i) {
                    world[i] = glm::vec3(model * glm::vec4(triangle.points[i], 1.0f));
                    highest = std::max(highest, world[i].y);
                }
                const glm::vec3 normal = glm::normalize(normalMatrix * triangle.normal);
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
                    if (!projected) {
                        visible = false;
                        break;
                    }
                    const glm::vec3 shade = lighting.Shade(world[i], normal, material, tint, emission);
                    out.vertices[i].position = toPixel(*projected);
                    out.vertices[i].color = ToColor(shade, material.alpha * opacity);
                    out.vertices[i].tex_coord = window != nullptr && window->texture != nullptr
                                                    ? window->Map(triangle.uvs[i])
                                                    : SDL_FPoint{0, 0};
                }
                if (!visible) {
                    continue;
                }
                out.texture = window != nullptr ? window->texture : nullptr;
                _triangles.push_back(out);
            }
            if (_triangles.size() > first) {
                const glm::vec3 center(model * glm::vec4(part.center, 1.0f));
                _items.push_back({highest <= GroundLevel ? 0 : 1, glm::distance(center, eye), first,
                                  _triangles.size() - first});
            }
        }
    }

    // Camera-facing quads: lamp glows (by the dark) and fog puffs.
    auto billboard = [&](glm::vec3 center, float size, SDL_Color color, SDL_Texture* texture, float depth) {
        const glm::vec3 right = camera.Right() * (size * 0.5f);
        const glm::vec3 up = camera.Up() * (size * 0.5f);
        const std::array<glm::vec3, 4> corners{center - right - up, center + right - up, center + right + up,
                                               center - right + up};
        const std::array<SDL_FPoint, 4> uv{SDL_FPoint{0, 1}, SDL_FPoint{1, 1}, SDL_FPoint{1, 0},
                                           SDL_FPoint{0, 0}};
        std::array<SDL_FPoint, 4> pixels;
        for (std::size_t i = 0; i < 4; ++i) {
            const auto projected = camera.WorldToViewport(corners[i]);
            if (!projected) {
                return;
            }
            pixels[i] = toPixel(*projected);
        }
        const std::size_t first = _triangles.size();
        for (const auto& [a, b, c] : std::array<std::array<std::size_t, 3>, 2>{{{0, 1, 2}, {0, 2, 3}}}) {
            Triangle out{};
            out.texture = texture;
            out.vertices = {SDL_Vertex{pixels[a], color, uv[a]}, SDL_Vertex{pixels[b], color, uv[b]},
                            SDL_Vertex{pixels[c], color, uv[c]}};
            _triangles.push_back(out);
        }
        _items.push_back({1, depth, first, 2});
    };
    const float darkness = scene.Darkness();
    const TextureWindow glow = TextureWindow::Of(scene.Textures().glow);
    if (glow.texture != nullptr && darkness > 0.02f) {
        for (const auto& object : scene.Objects()) {
            if (!object->IsVisible() || !object->GetMesh()) {
                continue;
            }
            for (const auto& halo : object->GetMesh()->glows) {
                const glm::vec3 at = object->TransformPoint(halo.position);
                billboard(at, halo.size, ToColor(halo.color, halo.alpha * darkness * object->Opacity()),
                          glow.texture, glm::distance(at, eye) - 0.05f);
            }
        }
    }
    const TextureWindow fog = TextureWindow::Of(scene.Textures().fog);
    if (fog.texture != nullptr && scene.Fog().IsEnabled()) {
        const auto& settings = scene.Fog().GetSettings();
        // The fog takes the light of the moment, without the lamps.
        const glm::vec3 lit = settings.color * glm::min(glm::vec3(1.0f), lighting.ambient * 1.6f +
                                                                             lighting.directional * 0.45f);
        for (const auto& particle : scene.Fog().Particles()) {
            const float alpha = settings.alpha * particle.Fade();
            if (alpha > 0.004f) {
                billboard(particle.position, particle.size, ToColor(lit, alpha), fog.texture,
                          glm::distance(particle.position, eye));
            }
        }
    }

    std::stable_sort(_items.begin(), _items.end(), [](const Item& a, const Item& b) {
        if (a.layer != b.layer) {
            return a.layer < b.layer;
        }
        return a.depth > b.depth;
    });

    SDL_Texture* current = nullptr;
    for (const auto& item : _items) {
        for (std::size_t i = item.first; i < item.first + item.count; ++i) {
            const Triangle& triangle = _triangles[i];
            if (triangle.texture != current) {
                Flush(renderer, current);
                current = triangle.texture;
            }
            const int base = static_cast<int>(_batchVertices.size());
            _batchVertices.insert(_batchVertices.end(), triangle.vertices.begin(), triangle.vertices.end());
            _batchIndices.insert(_batchIndices.end(), {base, base + 1, base + 2});
            ++_trianglesDrawn;
        }
    }
    Flush(renderer, current);
}

void BoardRenderer::Flush(Renderer& renderer, SDL_Texture* texture) {
    if (_batchVertices.empty()) {
        return;
    }
    renderer.DrawTriangles(texture, _batchVertices, _batchIndices);
    ++_batches;
    _batchVertices.clear();
    _batchIndices.clear();
}

}  // namespace Whitmoor::Platform::Engine::Board
