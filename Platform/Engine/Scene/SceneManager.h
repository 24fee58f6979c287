#pragma once
// Scenes by name: each is built by a registered function. LoadScene replaces the current scene at
// the start of the next frame (releasing every object of the old one except the persistent ones)
// and then raises SceneLoaded with the new scene's name. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Engine/Core/Event.h"
#include "Platform/Engine/Scene/Scene.h"

namespace Whitmoor::Platform::Engine {

struct DrawContext;

class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;

    explicit SceneManager(EngineContext* context);
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    void Register(std::string name, Builder builder);
    bool IsRegistered(std::string_view name) const { return _builders.contains(name); }

    // Throws std::invalid_argument for a name never registered. A second call before the next
    // frame replaces the first.
    void LoadScene(std::string name);
    bool IsLoadPending() const { return _pending.has_value(); }

    // Null until the first load.
    Scene* Current() const { return _current.get(); }
    Scene& Persistent() { return *_persistent; }

    // The first node with the name in the loaded scene, then among the persistent objects.
    Node* Find(std::string_view name) const;

    // Raised after a scene is built, with its name.
    Event<std::string> SceneLoaded;

    // Frame loop.
    void ApplyPendingLoad();
    void Update(double deltaSeconds);
    void FlushDestroyed();
    void Draw(DrawContext& context);
    // Root nodes of both scenes, bottom (drawn first) to top.
    std::vector<Node*> RootsInDrawOrder() const;
    // Releases everything (at shutdown, before the renderer goes).
    void Shutdown();

private:
    EngineContext* _context;
    std::map<std::string, Builder, std::less<>> _builders;
    std::unique_ptr<Scene> _persistent;
    std::unique_ptr<Scene> _current;
    std::optional<std::string> _pending;
};

}  // namespace Whitmoor::Platform::Engine
