#pragma once
// A scene object of which one instance lives for the whole process: the first one created
// becomes the Instance and survives scene loads (its whole root goes to the persistent scene, so
// make it a root); a later one (a copy in another scene) finds a live instance and destroys itself
// without moving anything. Main thread only.

#include <memory>
#include <string>
#include <utility>

#include "Platform/Engine/Scene/Node.h"

namespace Whitmoor::Platform::Engine {

template <class T>
class PersistentSingleton : public Node {
public:
    // The live instance, or null (never created, or destroyed since).
    static T* Instance() {
        auto alive = InstanceSlot().lock();
        return alive && !alive->IsDestroyed() ? static_cast<T*>(alive.get()) : nullptr;
    }

protected:
    explicit PersistentSingleton(std::string name = {}) : Node(std::move(name)) {}

    // Derived classes that wake up too call this first and stop when IsDuplicate().
    void Awake() override {
        if (Instance() != nullptr && Instance() != static_cast<T*>(this)) {
            _duplicate = true;
            Destroy();
            return;
        }
        InstanceSlot() = Weak();
        DontDestroyOnLoad();
    }

    bool IsDuplicate() const { return _duplicate; }

private:
    static std::weak_ptr<Node>& InstanceSlot() {
        static std::weak_ptr<Node> slot;
        return slot;
    }

    bool _duplicate = false;
};

}  // namespace Whitmoor::Platform::Engine
