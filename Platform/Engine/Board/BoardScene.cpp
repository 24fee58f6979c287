/*
 * Holds what stands on the board and derives three things from it: how dark it is, the sky's
 * colours and the nearest object along a ray. Darkness compares the directional light's present
 * intensity with the day and night levels, and both sky colours are blended by it. Objects are
 * shared with their callers, while tile meshes are built once for each look and handed to every
 * later tile of that look.
 */
#include "Platform/Engine/Board/BoardScene.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "Platform/Engine/Board/BoardMeshes.h"
#include "Platform/Engine/Board/BoardObject.h"
#include "Platform/Engine/Board/BoardTile.h"
#include "Platform/Engine/Board/BoardToken.h"

namespace Whitmoor::Platform::Engine::Board {

namespace {

// Dusk over the rooftops by day; the midnight blue of the palette by night.
constexpr glm::vec3 DaySkyTop{0.28f, 0.45f, 0.59f};
constexpr glm::vec3 DaySkyBottom{0.80f, 0.66f, 0.52f};
constexpr glm::vec3 NightSkyTop{0.02f, 0.06f, 0.11f};
constexpr glm::vec3 NightSkyBottom{0.10f, 0.21f, 0.31f};

}  // namespace

BoardScene::BoardScene() {
    _camera.SetPosition({-0.4f, 6.0f, -5.2f});
    _camera.SetEulerAngles({50.0f, 0.0f, 0.0f});
}

void BoardScene::SetDayNightIntensities(float day, float night) {
    _dayIntensity = day;
    _nightIntensity = night;
}

float BoardScene::Darkness() const {
    const float span = _dayIntensity - _nightIntensity;
    // Without a positive span there is nothing to divide by, so darkness becomes a plain switch at
    // the night level.
    if (span <= 0.0f) {
        return _light.intensity <= _nightIntensity ? 1.0f : 0.0f;
    }
    // With the default levels 1.5 and 0.15, an intensity of 1.1625 gives t = 0.25 and a darkness
    // of 0.0625 * 2.5 = 0.156; the curve is flat at both ends.
    const float t = std::clamp((_dayIntensity - _light.intensity) / span, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

glm::vec3 BoardScene::SkyTop() const {
    return glm::mix(DaySkyTop, NightSkyTop, Darkness());
}

glm::vec3 BoardScene::SkyBottom() const {
    return glm::mix(DaySkyBottom, NightSkyBottom, Darkness());
}

void BoardScene::Add(std::shared_ptr<BoardObject> object) {
    // Null and objects already held are ignored, so an object appears in the list once.
    if (object && std::find(_objects.begin(), _objects.end(), object) == _objects.end()) {
        _objects.push_back(std::move(object));
    }
}

void BoardScene::Remove(const BoardObject& object) {
    std::erase_if(_objects, [&object](const auto& held) { return held.get() == &object; });
}

void BoardScene::Clear() {
    _objects.clear();
    _pointLights.clear();
}

std::shared_ptr<BoardTile> BoardScene::AddTile(glm::vec3 position, int variant, std::string name) {
    // C++ keeps the sign in %, hence the second round: with four looks, -1 becomes 3 and 5 becomes
    // 1.
    const int key =
        ((variant % BoardMeshes::TileVariants) + BoardMeshes::TileVariants) % BoardMeshes::TileVariants;
    auto& mesh = _tileMeshes[key];
    if (!mesh) {
        mesh = std::make_shared<const Mesh>(BoardMeshes::Tile(key, _textures));
    }
    auto tile = std::make_shared<BoardTile>(std::move(name));
    tile->SetMesh(mesh);
    tile->SetPosition(position);
    Add(tile);
    return tile;
}

std::shared_ptr<BoardToken> BoardScene::AddToken(glm::vec3 color, glm::vec3 position, std::string name) {
    auto token = std::make_shared<BoardToken>(std::move(name));
    token->SetColor(color);
    token->SetPosition(position);
    Add(token);
    return token;
}

std::shared_ptr<PointLight> BoardScene::AddPointLight(const PointLight& light) {
    auto held = std::make_shared<PointLight>(light);
    _pointLights.push_back(held);
    return held;
}

void BoardScene::RemovePointLight(const std::shared_ptr<PointLight>& light) {
    std::erase(_pointLights, light);
}

void BoardScene::SetTextures(BoardTextures textures) {
    _textures = std::move(textures);
    // Tiles already placed share ownership of their meshes and keep them; only later tiles get
    // meshes with the new pictures.
    _tileMeshes.clear();
}

void BoardScene::Update(double deltaSeconds) {
    _fog.Update(deltaSeconds);
}

std::optional<BoardHit> BoardScene::Raycast(const Ray& ray, std::string_view tag) const {
    std::optional<BoardHit> nearest;
    for (const auto& object : _objects) {
        if (!object->IsVisible() || !object->IsRaycastTarget() || (!tag.empty() && object->Tag() != tag)) {
            continue;
        }
        const auto distance = object->IntersectRay(ray);
        // Strictly nearer, so at equal distance the object added first wins.
        if (distance && (!nearest || *distance < nearest->distance)) {
            nearest = BoardHit{object, object->Tag(), ray.At(*distance), *distance};
        }
    }
    return nearest;
}

std::optional<BoardHit> BoardScene::RaycastViewport(glm::vec2 viewportPoint, std::string_view tag) const {
    return Raycast(_camera.ViewportPointToRay(viewportPoint), tag);
}

}  // namespace Whitmoor::Platform::Engine::Board
