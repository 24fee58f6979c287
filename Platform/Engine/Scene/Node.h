#pragma once
// An object of a scene: a node in a tree with a rectangle placed by anchors, pivot, position and
// size, scaled, rotated and faded with its parent; per-frame callbacks; and the subscriptions and
// clean-up actions that end with it. UI widgets, views and controllers all derive from it. When a
// node is destroyed (by itself or with its scene) its subtree goes too: every subscription it owns
// is disposed and every clean-up action runs (which is how running sequences are killed).
// Main thread only.
//
// Geometry: anchors and pivot in 0..1 of the parent's rectangle, Y up; a child's `Position` is its
// pivot's offset from the anchor point, and `Size` is added to the anchored size (so a node with
// both anchors at one point is exactly `Size` big).
//
// Nodes live in shared pointers (AddChild, Scene::AddRoot, std::make_shared), which the event
// system and tweens hold weakly. Textures held by nodes and sprites must not outlive the
// Application.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "Platform/Engine/Core/Rect.h"
#include "Platform/Engine/Render/Renderer.h"
#include "Platform/Rx/CompositeDisposable.h"
#include "Platform/Rx/Disposable.h"
#include "Platform/Tween/Sequence.h"

namespace Whitmoor::Platform::Engine {

class Scene;
struct EngineContext;
struct DrawContext;

// Where a node is in canvas space for one frame.
struct NodeGeometry {
    glm::mat3 world{1.0f};  // local space (pivot at the origin) to canvas space
    Rect rect;              // the node's rectangle in local space
    float opacity = 1.0f;   // effective: the product of the node's and its ancestors'

    Quad WorldQuad() const;
    // The axis-aligned bounds of the world quad.
    Rect WorldBounds() const;
    glm::vec2 ToLocal(glm::vec2 canvasPoint) const;

    // The reference canvas, which root nodes are placed in as if it were their parent.
    static NodeGeometry Canvas();
};

class Node : public std::enable_shared_from_this<Node> {
public:
    explicit Node(std::string name = {});
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    // ----- Tree -----
    // Makes a child, last in draw order, and wakes it at once when this node is in a scene.
    template <class T = Node, class... Args>
    T& AddChild(Args&&... args) {
        static_assert(std::is_base_of_v<Node, T>, "Children are nodes");
        auto child = std::make_shared<T>(std::forward<Args>(args)...);
        T& ref = *child;
        Adopt(std::move(child));
        return ref;
    }
    // Takes a node made elsewhere (with its subtree), moving it from any earlier parent.
    void Adopt(std::shared_ptr<Node> child);
    // Moves this node under another parent, keeping its local placement.
    void SetParent(Node& parent);

    Node* Parent() const { return _parent; }
    const std::vector<std::shared_ptr<Node>>& Children() const { return _children; }
    std::size_t ChildCount() const { return _children.size(); }
    Node& Child(std::size_t index) const { return *_children.at(index); }
    // This node or the first descendant with the name, depth first.
    Node* Find(std::string_view name);
    template <class T>
    T* FindAs(std::string_view name) {
        return dynamic_cast<T*>(Find(name));
    }
    // Every descendant of the type, depth first (this node excluded).
    template <class T>
    std::vector<T*> FindAllOfType() {
        std::vector<T*> found;
        CollectOfType<T>(found);
        return found;
    }
    Node& Root();

    std::size_t SiblingIndex() const;
    void SetSiblingIndex(std::size_t index);
    void SetAsLastSibling();
    void SetAsFirstSibling();

    // ----- Placement -----
    glm::vec2 AnchorMin() const { return _anchorMin; }
    glm::vec2 AnchorMax() const { return _anchorMax; }
    void SetAnchorMin(glm::vec2 value) { _anchorMin = value; }
    void SetAnchorMax(glm::vec2 value) { _anchorMax = value; }
    void SetAnchors(glm::vec2 min, glm::vec2 max) {
        _anchorMin = min;
        _anchorMax = max;
    }
    // Both anchors at one point of the parent (a fixed-size node).
    void SetAnchor(glm::vec2 point) { SetAnchors(point, point); }
    // Anchors at the parent's corners, filling it less the insets (left, bottom, right, top).
    void Stretch(glm::vec4 insets = glm::vec4(0.0f));
    glm::vec2 Pivot() const { return _pivot; }
    void SetPivot(glm::vec2 value) { _pivot = value; }
    glm::vec2 Position() const { return _position; }
    void SetPosition(glm::vec2 value) { _position = value; }
    glm::vec2 Size() const { return _size; }
    void SetSize(glm::vec2 value) { _size = value; }
    glm::vec2 Scale() const { return _scale; }
    void SetScale(glm::vec2 value) { _scale = value; }
    void SetScale(float value) { _scale = glm::vec2(value); }
    // Euler angles in degrees. Z turns the node in the plane; X and Y turn it out of the plane,
    // seen head-on (a card turned 90 degrees about Y is edge-on and invisible).
    glm::vec3 Rotation() const { return _rotation; }
    void SetRotation(glm::vec3 degrees) { _rotation = degrees; }
    void SetRotationZ(float degrees) { _rotation.z = degrees; }

    // ----- State -----
    bool IsActiveSelf() const { return _active; }
    void SetActive(bool active) { _active = active; }
    bool IsActiveInHierarchy() const;
    // 0..1; multiplies into every descendant. Nearly transparent subtrees take no pointer hits.
    float Opacity() const { return _opacity; }
    void SetOpacity(float opacity) { _opacity = opacity; }
    float EffectiveOpacity() const;
    // Whether the pointer stops at this node (images and widgets do; plain groups do not).
    bool BlocksPointer() const { return _blocksPointer; }
    void SetBlocksPointer(bool blocks) { _blocksPointer = blocks; }
    // Children are drawn and hit only inside this node's rectangle.
    bool ClipsChildren() const { return _clipsChildren; }
    void SetClipsChildren(bool clips) { _clipsChildren = clips; }
    // Order among the scene's root nodes (higher draws later, on top); ignored below the root.
    int SortOrder() const { return _sortOrder; }
    void SetSortOrder(int order) { _sortOrder = order; }

    // ----- Lifetime -----
    // Destroys this node and its subtree at the end of the frame's update (at once when it is not
    // in a scene).
    void Destroy();
    // Destroys now; the caller must not be iterating this node's siblings.
    void DestroyImmediate();
    bool IsDestroyed() const { return _destroyed || _destroyRequested; }
    // Disposed when the node is destroyed.
    void Own(const Rx::Disposable& disposable) { _owned.Add(disposable); }
    const Rx::CompositeDisposable& Disposables() const { return _owned; }
    // Runs when the node is destroyed (kill a sequence, stop a sound).
    void OnRelease(std::function<void()> action) { _releaseActions.push_back(std::move(action)); }
    // Kills the sequence when the node is destroyed, so that whoever waits for it (the animation
    // queue) hears that it ended. Returns the sequence for chaining.
    std::shared_ptr<Tween::Sequence> Own(std::shared_ptr<Tween::Sequence> sequence);
    // Keeps this node's root alive across scene loads.
    void DontDestroyOnLoad();
    bool IsPersistent() const;

    Scene* OwnerScene() const { return _scene; }
    EngineContext* Context() const;
    std::weak_ptr<Node> Weak() { return weak_from_this(); }

    // ----- Geometry (computed on demand from the ancestors) -----
    // The rectangle's size in canvas units.
    glm::vec2 RectSize() const;
    NodeGeometry Geometry() const;
    glm::vec2 WorldCenter() const;
    Quad WorldQuad() const;
    glm::vec2 WorldToLocal(glm::vec2 canvasPoint) const;
    // A canvas point of this node's rectangle: (0, 0) its lower left, (1, 1) its upper right.
    glm::vec2 WorldPointAt(glm::vec2 normalized) const;
    // Moves the node so that its pivot sits on a canvas point (a pop-up over a tile on the board).
    void SetWorldPosition(glm::vec2 canvasPoint);

    // Geometry of this node given its parent's (the frame loop's traversal).
    NodeGeometry ChildGeometry(const NodeGeometry& parent) const;
    glm::mat3 LocalMatrix(const Rect& parentRect) const;

    // ----- Frame (called by the scene; not for game code) -----
    void RunUpdate(double deltaSeconds);
    void RunDraw(DrawContext& context, const NodeGeometry& parentGeometry);
    void AttachTo(Scene* scene);
    void Release();

protected:
    // Once, when the node first joins a scene.
    virtual void Awake() {}
    // Once, before its first update.
    virtual void Start() {}
    virtual void Update(double /*deltaSeconds*/) {}
    virtual void OnDestroy() {}
    virtual void Draw(DrawContext& /*context*/, const NodeGeometry& /*geometry*/) {}
    // After the children, still inside this node's clip.
    virtual void DrawOver(DrawContext& /*context*/, const NodeGeometry& /*geometry*/) {}

public:
    // Whether a point in local space hits this node; the rectangle by default.
    virtual bool HitTestLocal(glm::vec2 localPoint, const NodeGeometry& geometry) const;

private:
    friend class Scene;

    template <class T>
    void CollectOfType(std::vector<T*>& found) {
        for (const auto& child : _children) {
            if (auto* typed = dynamic_cast<T*>(child.get())) {
                found.push_back(typed);
            }
            child->CollectOfType<T>(found);
        }
    }
    void Detach();
    glm::vec2 RectSizeIn(glm::vec2 parentSize) const;

    std::string _name;
    Node* _parent = nullptr;
    std::vector<std::shared_ptr<Node>> _children;
    Scene* _scene = nullptr;

    glm::vec2 _anchorMin{0.5f, 0.5f};
    glm::vec2 _anchorMax{0.5f, 0.5f};
    glm::vec2 _pivot{0.5f, 0.5f};
    glm::vec2 _position{0.0f, 0.0f};
    glm::vec2 _size{100.0f, 100.0f};
    glm::vec2 _scale{1.0f, 1.0f};
    glm::vec3 _rotation{0.0f};

    bool _active = true;
    float _opacity = 1.0f;
    bool _blocksPointer = false;
    bool _clipsChildren = false;
    int _sortOrder = 0;

    bool _awoken = false;
    bool _started = false;
    bool _destroyRequested = false;
    bool _destroyed = false;
    Rx::CompositeDisposable _owned;
    std::vector<std::function<void()>> _releaseActions;
};

}  // namespace Whitmoor::Platform::Engine
