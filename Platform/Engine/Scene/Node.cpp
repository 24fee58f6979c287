/*
 * Builds and tears down the node tree, works out where nodes lie on the canvas, and passes the
 * per-frame calls down from parent to child. A parent owns its children through shared pointers,
 * while the links back to parent and scene are plain pointers that have to be reset whenever a
 * node moves or dies. No geometry is cached: it is computed up through the ancestors on request,
 * or handed down level by level while drawing. Inside a scene, destruction is first requested and
 * then carried out when the scene flushes its queue.
 */
#include "Platform/Engine/Scene/Node.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Platform/Engine/Core/Affine2D.h"
#include "Platform/Engine/Render/CanvasScaler.h"
#include "Platform/Engine/Scene/DrawContext.h"
#include "Platform/Engine/Scene/Scene.h"

namespace Whitmoor::Platform::Engine {

NodeGeometry NodeGeometry::Canvas() {
    NodeGeometry geometry;
    geometry.rect =
        Rect{0.0f, 0.0f, CanvasScaler::DefaultReferenceSize.x, CanvasScaler::DefaultReferenceSize.y};
    return geometry;
}

// Turning or mirroring can make any corner the lowest, so all four are compared. A 100 by 100
// square turned 45 degrees gets bounds of about 141 by 141.
Rect NodeGeometry::WorldBounds() const {
    const Quad quad = WorldQuad();
    glm::vec2 low = quad[0];
    glm::vec2 high = quad[0];
    for (const auto& p : quad) {
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    return Rect{low.x, low.y, high.x - low.x, high.y - low.y};
}

Quad NodeGeometry::WorldQuad() const {
    return Quad{Affine2D::Apply(world, {rect.x, rect.y}),
                Affine2D::Apply(world, {rect.x + rect.width, rect.y}),
                Affine2D::Apply(world, {rect.x + rect.width, rect.y + rect.height}),
                Affine2D::Apply(world, {rect.x, rect.y + rect.height})};
}

glm::vec2 NodeGeometry::ToLocal(glm::vec2 canvasPoint) const {
    // A node turned edge-on has no inverse; no point is inside it.
    if (std::abs(glm::determinant(world)) < 1e-9f) {
        return glm::vec2(std::numeric_limits<float>::infinity());
    }
    return Affine2D::Apply(glm::inverse(world), canvasPoint);
}

Node::Node(std::string name) : _name(std::move(name)) {}

Node::~Node() = default;

void Node::Adopt(std::shared_ptr<Node> child) {
    if (!child || child.get() == this) {
        return;
    }
    child->Detach();
    child->_parent = this;
    _children.push_back(child);
    // Attaching comes last so that the child's Awake already finds it in its parent's list.
    if (_scene != nullptr) {
        child->AttachTo(_scene);
    }
}

void Node::SetParent(Node& parent) {
    auto self = shared_from_this();
    parent.Adopt(self);
}

void Node::Detach() {
    // Erasing the list entry may drop the last other reference, so this one keeps the node alive
    // until the method returns.
    auto self = weak_from_this().lock();
    if (_parent != nullptr) {
        std::erase_if(_parent->_children, [this](const std::shared_ptr<Node>& c) { return c.get() == this; });
        _parent = nullptr;
    } else if (_scene != nullptr) {
        _scene->DetachRoot(*this);
    }
}

Node* Node::Find(std::string_view name) {
    if (_name == name) {
        return this;
    }
    for (const auto& child : _children) {
        if (Node* found = child->Find(name)) {
            return found;
        }
    }
    return nullptr;
}

Node& Node::Root() {
    Node* node = this;
    while (node->_parent != nullptr) {
        node = node->_parent;
    }
    return *node;
}

std::size_t Node::SiblingIndex() const {
    if (_parent == nullptr) {
        return 0;
    }
    const auto& siblings = _parent->_children;
    for (std::size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this) {
            return i;
        }
    }
    return 0;
}

// The index counts positions after this node has been taken out, and too large a value means last.
// With siblings A, B, C, D, moving A to 2 leaves B, C, D and then gives B, C, A, D.
void Node::SetSiblingIndex(std::size_t index) {
    if (_parent == nullptr) {
        return;
    }
    auto& siblings = _parent->_children;
    const std::size_t current = SiblingIndex();
    auto self = siblings[current];
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(current));
    index = std::min(index, siblings.size());
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), self);
}

void Node::SetAsLastSibling() {
    if (_parent != nullptr) {
        SetSiblingIndex(_parent->_children.size());
    }
}

void Node::SetAsFirstSibling() {
    SetSiblingIndex(0);
}

// The size is negative because it is added to the full parent size, and the position shifts the
// centre by half the difference of opposite insets. Insets (10, 20, 30, 40) in a 200 by 100 parent
// give size (-40, -60) and position (-10, -10), so the node covers x 10 to 170 and y 20 to 60.
void Node::Stretch(glm::vec4 insets) {
    _anchorMin = {0.0f, 0.0f};
    _anchorMax = {1.0f, 1.0f};
    _pivot = {0.5f, 0.5f};
    _size = {-(insets.x + insets.z), -(insets.y + insets.w)};
    _position = {(insets.x - insets.z) * 0.5f, (insets.y - insets.w) * 0.5f};
}

bool Node::IsActiveInHierarchy() const {
    for (const Node* node = this; node != nullptr; node = node->_parent) {
        if (!node->_active) {
            return false;
        }
    }
    return !_destroyed;
}

float Node::EffectiveOpacity() const {
    float opacity = 1.0f;
    for (const Node* node = this; node != nullptr; node = node->_parent) {
        opacity *= node->_opacity;
    }
    return opacity;
}

void Node::Destroy() {
    if (_destroyed || _destroyRequested) {
        return;
    }
    if (_scene == nullptr) {
        DestroyImmediate();
        return;
    }
    // A second call now queues nothing, and IsDestroyed is true from here on, which stops updates;
    // the node stays in the tree and is still drawn until the flush.
    _destroyRequested = true;
    _scene->RequestDestroy(shared_from_this());
}

void Node::DestroyImmediate() {
    if (_destroyed) {
        return;
    }
    // Detach may remove the last owner, and Release still has to run on a live object.
    auto self = weak_from_this().lock();
    Detach();
    Release();
}

void Node::Release() {
    if (_destroyed) {
        return;
    }
    // Set before any clean-up runs, so a callback that destroys this node again returns at once.
    _destroyed = true;
    // Children first, so a view's parts are gone before the view's own clean-up runs.
    auto children = _children;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        (*it)->Release();
    }
    // The scene pointer is cleared only at the end, so OnDestroy and the release actions can still
    // reach Context().
    OnDestroy();
    _owned.Dispose();
    auto actions = std::move(_releaseActions);
    _releaseActions.clear();
    for (auto& action : actions) {
        action();
    }
    _children.clear();
    // Someone else may still hold a child, whose parent pointer would dangle once this node is
    // gone.
    for (auto& child : children) {
        child->_parent = nullptr;
    }
    _scene = nullptr;
}

std::shared_ptr<Tween::Sequence> Node::Own(std::shared_ptr<Tween::Sequence> sequence) {
    if (!sequence) {
        return sequence;
    }
    // The release action holds the sequence weakly, so owning it here does not keep it alive.
    std::weak_ptr<Tween::Sequence> weak = sequence;
    if (_destroyed) {
        sequence->Kill();
        return sequence;
    }
    OnRelease([weak] {
        if (auto alive = weak.lock()) {
            alive->Kill();
        }
    });
    return sequence;
}

void Node::DontDestroyOnLoad() {
    Node& root = Root();
    if (_scene != nullptr) {
        _scene->MakePersistent(root);
    }
}

bool Node::IsPersistent() const {
    return _scene != nullptr && _scene->IsPersistentScene();
}

EngineContext* Node::Context() const {
    return _scene != nullptr ? _scene->Context() : nullptr;
}

void Node::AttachTo(Scene* scene) {
    // Two passes: first every node learns its scene, then each wakes; a node that moves its root
    // to the persistent scene while waking finds the rest of the tree already consistent.
    std::vector<std::shared_ptr<Node>> toWake;
    std::vector<Node*> stack{this};
    while (!stack.empty()) {
        Node* node = stack.back();
        stack.pop_back();
        node->_scene = scene;
        if (!node->_awoken) {
            toWake.push_back(node->shared_from_this());
        }
        // Pushed in reverse so that the first child is popped first: a parent wakes before its
        // children, and siblings wake in list order.
        for (auto it = node->_children.rbegin(); it != node->_children.rend(); ++it) {
            stack.push_back(it->get());
        }
    }
    for (const auto& node : toWake) {
        // An Awake that moves the root to the persistent scene starts a nested pass, which wakes
        // the rest of this list. Setting _awoken before the call and testing it again here keeps
        // each node to a single Awake.
        if (!node->_awoken && !node->IsDestroyed()) {
            node->_awoken = true;
            node->Awake();
        }
    }
}

// Anchors at 0.25 and 0.75 of a 400 wide parent with a size of 20 give 200 + 20 = 220.
glm::vec2 Node::RectSizeIn(glm::vec2 parentSize) const {
    return (_anchorMax - _anchorMin) * parentSize + _size;
}

glm::vec2 Node::RectSize() const {
    return RectSizeIn(_parent != nullptr ? _parent->RectSize() : CanvasScaler::DefaultReferenceSize);
}

// The rightmost factor applies first: scale, then turn about the pivot, then move to the pivot's
// place in the parent. Turns about X and Y become a cosine squash of the other axis, so 60 degrees
// about Y halves the width and 180 degrees mirrors it.
glm::mat3 Node::LocalMatrix(const Rect& parentRect) const {
    const glm::vec2 anchorPoint =
        parentRect.Min() + parentRect.Size() * (_anchorMin + (_anchorMax - _anchorMin) * _pivot);
    const glm::vec2 pivotPosition = anchorPoint + _position;
    const glm::vec2 squash{std::cos(glm::radians(_rotation.y)), std::cos(glm::radians(_rotation.x))};
    return Affine2D::Translate(pivotPosition) * Affine2D::Rotate(_rotation.z) *
           Affine2D::Scale(_scale * squash);
}

NodeGeometry Node::ChildGeometry(const NodeGeometry& parent) const {
    NodeGeometry geometry;
    const glm::vec2 size = RectSizeIn(parent.rect.Size());
    geometry.world = parent.world * LocalMatrix(parent.rect);
    // The pivot is the local origin, so a 100 by 40 node with pivot (0, 1) spans x 0 to 100 and y
    // -40 to 0.
    geometry.rect = Rect{-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y};
    geometry.opacity = parent.opacity * _opacity;
    return geometry;
}

NodeGeometry Node::Geometry() const {
    return ChildGeometry(_parent != nullptr ? _parent->Geometry() : NodeGeometry::Canvas());
}

glm::vec2 Node::WorldCenter() const {
    return WorldPointAt({0.5f, 0.5f});
}

Quad Node::WorldQuad() const {
    return Geometry().WorldQuad();
}

glm::vec2 Node::WorldToLocal(glm::vec2 canvasPoint) const {
    return Geometry().ToLocal(canvasPoint);
}

glm::vec2 Node::WorldPointAt(glm::vec2 normalized) const {
    const NodeGeometry geometry = Geometry();
    const glm::vec2 local = geometry.rect.Min() + geometry.rect.Size() * normalized;
    return Affine2D::Apply(geometry.world, local);
}

// Solves LocalMatrix for the position, so the anchor point must be computed the same way in both.
// The node's own scale and rotation play no part, as they leave the pivot in place. Under an
// edge-on parent ToLocal returns infinity and the position stays as it was.
void Node::SetWorldPosition(glm::vec2 canvasPoint) {
    const NodeGeometry parent = _parent != nullptr ? _parent->Geometry() : NodeGeometry::Canvas();
    const glm::vec2 local = parent.ToLocal(canvasPoint);
    if (!std::isfinite(local.x) || !std::isfinite(local.y)) {
        return;
    }
    const glm::vec2 anchorPoint =
        parent.rect.Min() + parent.rect.Size() * (_anchorMin + (_anchorMax - _anchorMin) * _pivot);
    _position = local - anchorPoint;
}

bool Node::HitTestLocal(glm::vec2 localPoint, const NodeGeometry& geometry) const {
    return geometry.rect.Contains(localPoint);
}

void Node::RunUpdate(double deltaSeconds) {
    if (!_active || IsDestroyed()) {
        return;
    }
    if (!_started) {
        _started = true;
        Start();
        if (!_active || IsDestroyed()) {
            return;
        }
    }
    Update(deltaSeconds);
    // Updates may add, remove or move children, so the loop runs over a copy that also keeps them
    // alive. A child that has left this parent is skipped, and one added meanwhile waits for the
    // next frame.
    const auto children = _children;
    for (const auto& child : children) {
        if (child->_parent == this) {
            child->RunUpdate(deltaSeconds);
        }
    }
}

void Node::RunDraw(DrawContext& context, const NodeGeometry& parentGeometry) {
    if (!_active || _destroyed) {
        return;
    }
    const NodeGeometry geometry = ChildGeometry(parentGeometry);
    // Opacity multiplies downwards, so nothing below could show either. Returning before the clip
    // is pushed keeps pushes and pops paired.
    if (geometry.opacity <= 0.0f) {
        return;
    }
    Draw(context, geometry);
    if (_clipsChildren) {
        // The clip is the upright box around the node, so for a turned node it is larger than the
        // rectangle itself.
        context.renderer.PushClip(geometry.WorldBounds());
    }
    for (const auto& child : _children) {
        child->RunDraw(context, geometry);
    }
    DrawOver(context, geometry);
    if (_clipsChildren) {
        context.renderer.PopClip();
    }
}

}  // namespace Whitmoor::Platform::Engine
