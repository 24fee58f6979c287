#pragma once
// A thing on the board (a tile, a token): a mesh placed by a transform, a name and a tag for ray
// casts, a tint and a glow multiplied and added to its faces, and named anchor points in its own
// space that the UI pins itself to. Objects live in shared pointers; tweens and lights hold them
// weakly. Main thread only.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "Platform/Engine/Board/Mesh.h"
#include "Platform/Engine/Board/Ray.h"
#include "Platform/Engine/Board/Transform.h"

namespace Whitmoor::Platform::Engine::Board {

class BoardObject : public std::enable_shared_from_this<BoardObject> {
public:
    explicit BoardObject(std::string name = {}, std::string tag = {});
    virtual ~BoardObject() = default;
    BoardObject(const BoardObject&) = delete;
    BoardObject& operator=(const BoardObject&) = delete;

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::string& Tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }

    const Board::Transform& GetTransform() const { return _transform; }
    glm::vec3 Position() const { return _transform.position; }
    void SetPosition(glm::vec3 position) { _transform.position = position; }
    // Euler angles in degrees.
    glm::vec3 Rotation() const { return _transform.rotation; }
    void SetRotation(glm::vec3 degrees) { _transform.rotation = degrees; }
    glm::vec3 Scale() const { return _transform.scale; }
    void SetScale(glm::vec3 scale) { _transform.scale = scale; }
    glm::mat4 LocalToWorld() const { return _transform.Matrix(); }
    glm::vec3 TransformPoint(glm::vec3 local) const;

    const std::shared_ptr<const Board::Mesh>& GetMesh() const { return _mesh; }
    void SetMesh(std::shared_ptr<const Board::Mesh> mesh) { _mesh = std::move(mesh); }

    bool IsVisible() const { return _visible; }
    void SetVisible(bool visible) { _visible = visible; }
    // Whether ray casts see it (hidden objects never are).
    bool IsRaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool target) { _raycastTarget = target; }

    // Multiplies the faces that take a tint; white leaves them as they are.
    glm::vec3 Tint() const { return _tint; }
    void SetTint(glm::vec3 tint) { _tint = tint; }
    // Light of its own, added to those faces (a selected tile glows even at night).
    glm::vec3 Emission() const { return _emission; }
    void SetEmission(glm::vec3 emission) { _emission = emission; }
    // 0..1, multiplies the alpha of every face.
    float Opacity() const { return _opacity; }
    void SetOpacity(float opacity) { _opacity = opacity; }

    // The box a ray hits, in local space: the mesh's bounds unless set.
    void SetCollider(glm::vec3 min, glm::vec3 max);
    std::pair<glm::vec3, glm::vec3> Collider() const;
    // Distance along the ray to the collider, if the ray meets it in front of its origin.
    std::optional<float> IntersectRay(const Ray& ray) const;

    void SetAnchor(std::string name, glm::vec3 local) { _anchors.insert_or_assign(std::move(name), local); }
    bool HasAnchor(std::string_view name) const { return _anchors.find(name) != _anchors.end(); }
    // The anchor's world position; the object's position for an unknown name.
    glm::vec3 AnchorPosition(std::string_view name) const;

private:
    std::string _name;
    std::string _tag;
    Board::Transform _transform;
    std::shared_ptr<const Board::Mesh> _mesh;
    bool _visible = true;
    bool _raycastTarget = true;
    glm::vec3 _tint{1.0f};
    glm::vec3 _emission{0.0f};
    float _opacity = 1.0f;
    std::optional<std::pair<glm::vec3, glm::vec3>> _collider;
    std::map<std::string, glm::vec3, std::less<>> _anchors;
};

}  // namespace Whitmoor::Platform::Engine::Board
