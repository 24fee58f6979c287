#pragma once
// The 3D board: its objects (tiles, tokens), the camera, the directional light with its
// intensity, ambient moonlight, point lights and the fog. Answers ray casts with the nearest
// object hit and maps world points to the camera's viewport. Drawing is the BoardRenderer's.
// Main thread only.

#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "Platform/Engine/Board/BoardHit.h"
#include "Platform/Engine/Board/BoardTextures.h"
#include "Platform/Engine/Board/Camera.h"
#include "Platform/Engine/Board/DirectionalLight.h"
#include "Platform/Engine/Board/FogEffect.h"
#include "Platform/Engine/Board/Mesh.h"
#include "Platform/Engine/Board/PointLight.h"
#include "Platform/Engine/Board/Ray.h"

namespace Whitmoor::Platform::Engine::Board {

class BoardObject;
class BoardTile;
class BoardToken;

class BoardScene {
public:
    BoardScene();

    Board::Camera& Camera() { return _camera; }
    const Board::Camera& Camera() const { return _camera; }
    DirectionalLight& Light() { return _light; }
    const DirectionalLight& Light() const { return _light; }
    glm::vec3 Ambient() const { return _ambient; }
    void SetAmbient(glm::vec3 ambient) { _ambient = ambient; }

    // The light intensities of full day and full night; lamps and windows come on in between.
    void SetDayNightIntensities(float day, float night);
    // 0 at the day intensity (or brighter) .. 1 at the night intensity (or darker).
    float Darkness() const;
    // The sky behind the board, top and bottom, by the darkness.
    glm::vec3 SkyTop() const;
    glm::vec3 SkyBottom() const;

    // ----- Objects -----
    void Add(std::shared_ptr<BoardObject> object);
    void Remove(const BoardObject& object);
    void Clear();
    const std::vector<std::shared_ptr<BoardObject>>& Objects() const { return _objects; }
    // A tile whose houses are of look `variant`, its top's centre at `position`.
    std::shared_ptr<BoardTile> AddTile(glm::vec3 position, int variant, std::string name = {});
    std::shared_ptr<BoardToken> AddToken(glm::vec3 color, glm::vec3 position, std::string name = {});

    std::shared_ptr<PointLight> AddPointLight(const PointLight& light);
    void RemovePointLight(const std::shared_ptr<PointLight>& light);
    const std::vector<std::shared_ptr<PointLight>>& PointLights() const { return _pointLights; }

    FogEffect& Fog() { return _fog; }
    const FogEffect& Fog() const { return _fog; }

    // Pictures for the meshes made from now on (and for glows and fog).
    void SetTextures(BoardTextures textures);
    const BoardTextures& Textures() const { return _textures; }

    void Update(double deltaSeconds);

    // The nearest visible ray-cast target the ray meets; with a tag, only objects with that tag.
    std::optional<BoardHit> Raycast(const Ray& ray, std::string_view tag = {}) const;
    // The same from a point of the camera's viewport (pixels, top-left origin).
    std::optional<BoardHit> RaycastViewport(glm::vec2 viewportPoint, std::string_view tag = {}) const;

private:
    Board::Camera _camera;
    DirectionalLight _light;
    glm::vec3 _ambient{0.2f, 0.24f, 0.36f};
    float _dayIntensity = 1.5f;
    float _nightIntensity = 0.15f;
    std::vector<std::shared_ptr<BoardObject>> _objects;
    std::vector<std::shared_ptr<PointLight>> _pointLights;
    FogEffect _fog;
    BoardTextures _textures;
    std::map<int, std::shared_ptr<const Mesh>> _tileMeshes;
};

}  // namespace Whitmoor::Platform::Engine::Board
