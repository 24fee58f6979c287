/*
 * Keeps the list of root nodes and the queue of nodes waiting to be destroyed. Adding a root
 * attaches it, which wakes its subtree; afterwards nodes call back here to be detached, queued for
 * destruction or moved to the persistent scene. Queued nodes stay in the tree until FlushDestroyed
 * releases them, while ReleaseAll releases the whole scene at once.
 */
#include "Platform/Engine/Scene/Scene.h"

#include <algorithm>

#include "Platform/Engine/Scene/SceneManager.h"

namespace Whitmoor::Platform::Engine {

Scene::Scene(std::string name, EngineContext* context, SceneManager* manager, bool persistent)
    : _name(std::move(name)), _context(context), _manager(manager), _persistent(persistent) {}

Scene::~Scene() {
    ReleaseAll();
}

void Scene::AdoptRoot(std::shared_ptr<Node> node) {
    if (!node) {
        return;
    }
    node->Detach();
    // Listed before attaching, because an Awake may move the root to the persistent scene and has
    // to find it here to remove it.
    _roots.push_back(node);
    node->AttachTo(this);
}

void Scene::DetachRoot(Node& node) {
    std::erase_if(_roots, [&node](const std::shared_ptr<Node>& root) { return root.get() == &node; });
}

Node* Scene::Find(std::string_view name) const {
    for (const auto& root : _roots) {
        if (root->IsDestroyed()) {
            continue;
        }
        if (Node* found = root->Find(name); found != nullptr && !found->IsDestroyed()) {
            return found;
        }
    }
    return nullptr;
}

void Scene::Update(double deltaSeconds) {
    // Updates can change the root list, so a copy is walked; a root that was released or moved to
    // another scene meanwhile is skipped.
    const auto roots = _roots;
    for (const auto& root : roots) {
        if (root->OwnerScene() == this) {
            root->RunUpdate(deltaSeconds);
        }
    }
}

void Scene::RequestDestroy(std::shared_ptr<Node> node) {
    _pendingDestroy.push_back(std::move(node));
}

void Scene::FlushDestroyed() {
    // Releasing may ask for more destruction; loop until the list stays empty.
    while (!_pendingDestroy.empty()) {
        auto pending = std::move(_pendingDestroy);
        _pendingDestroy.clear();
        for (auto& node : pending) {
            node->DestroyImmediate();
        }
    }
}

void Scene::ReleaseAll() {
    auto roots = std::move(_roots);
    _roots.clear();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
        (*it)->Release();
    }
    _pendingDestroy.clear();
}

void Scene::MakePersistent(Node& root) {
    if (_persistent || _manager == nullptr || root.Parent() != nullptr) {
        return;
    }
    // Holds the root between leaving this list and joining the other.
    auto keep = root.shared_from_this();
    DetachRoot(root);
    _manager->Persistent().AdoptRoot(keep);
}

}  // namespace Whitmoor::Platform::Engine
