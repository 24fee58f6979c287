#pragma once
// One loaded scene: its root nodes, updated and drawn every frame, found by name, and released
// together when the scene is replaced. The persistent scene holds the objects that survive loads.
// Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/Engine/Scene/Node.h"

namespace Whitmoor::Platform::Engine {

class SceneManager;

class Scene {
public:
    Scene(std::string name, EngineContext* context, SceneManager* manager, bool persistent = false);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return _name; }
    EngineContext* Context() const { return _context; }
    bool IsPersistentScene() const { return _persistent; }

    template <class T = Node, class... Args>
    T& AddRoot(Args&&... args) {
        auto node = std::make_shared<T>(std::forward<Args>(args)...);
        T& ref = *node;
        AdoptRoot(std::move(node));
        return ref;
    }
    void AdoptRoot(std::shared_ptr<Node> node);
    const std::vector<std::shared_ptr<Node>>& Roots() const { return _roots; }

    // The first node with the name among the roots and their subtrees.
    Node* Find(std::string_view name) const;
    template <class T>
    T* FindAs(std::string_view name) const {
        return dynamic_cast<T*>(Find(name));
    }
    template <class T>
    T* FindFirstOfType() const {
        for (const auto& root : _roots) {
            if (auto* typed = dynamic_cast<T*>(root.get()); typed != nullptr && !root->IsDestroyed()) {
                return typed;
            }
            if (auto found = root->FindAllOfType<T>(); !found.empty()) {
                return found.front();
            }
        }
        return nullptr;
    }

    // Frame loop and node plumbing.
    void Update(double deltaSeconds);
    void FlushDestroyed();
    void ReleaseAll();
    void DetachRoot(Node& node);
    void RequestDestroy(std::shared_ptr<Node> node);
    void MakePersistent(Node& root);
    std::size_t PendingDestroyCount() const { return _pendingDestroy.size(); }

private:
    std::string _name;
    EngineContext* _context;
    SceneManager* _manager;
    bool _persistent;
    std::vector<std::shared_ptr<Node>> _roots;
    std::vector<std::shared_ptr<Node>> _pendingDestroy;
};

}  // namespace Whitmoor::Platform::Engine
