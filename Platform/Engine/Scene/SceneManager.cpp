/*
 * Switches between scenes and runs the frame steps over two of them: the persistent scene, which
 * exists from construction, and the current one, which is replaced on each load. LoadScene only
 * records a name; ApplyPendingLoad later releases the old scene, builds the new one and announces
 * it. Update and FlushDestroyed take the persistent scene first, while drawing merges the roots of
 * both by sort order.
 */
#include "Platform/Engine/Scene/SceneManager.h"

#include <algorithm>
#include <stdexcept>

#include "Platform/Engine/Scene/DrawContext.h"

namespace Whitmoor::Platform::Engine {

SceneManager::SceneManager(EngineContext* context)
    : _context(context), _persistent(std::make_unique<Scene>("DontDestroyOnLoad", context, this, true)) {}

SceneManager::~SceneManager() {
    Shutdown();
}

void SceneManager::Register(std::string name, Builder builder) {
    _builders[std::move(name)] = std::move(builder);
}

void SceneManager::LoadScene(std::string name) {
    // Checked before anything is stored, so a failed call leaves an earlier pending load in place.
    if (!_builders.contains(name)) {
        throw std::invalid_argument("Unknown scene " + name);
    }
    _pending = std::move(name);
}

Node* SceneManager::Find(std::string_view name) const {
    if (_current) {
        if (Node* found = _current->Find(name)) {
            return found;
        }
    }
    return _persistent ? _persistent->Find(name) : nullptr;
}

void SceneManager::ApplyPendingLoad() {
    if (!_pending) {
        return;
    }
    const std::string name = std::move(*_pending);
    // Cleared before the old scene is released and the new one built, so a LoadScene call made
    // during either is kept for the next load.
    _pending.reset();
    if (_current) {
        // Released while _current still points to the scene, so clean-up code can still reach it
        // through Current().
        _current->ReleaseAll();
        _current.reset();
    }
    // Assigned before the builder runs, so nodes that wake during building can already be found
    // through the manager.
    _current = std::make_unique<Scene>(name, _context, this);
    _builders.at(name)(*_current);
    SceneLoaded.Invoke(name);
}

void SceneManager::Update(double deltaSeconds) {
    _persistent->Update(deltaSeconds);
    if (_current) {
        _current->Update(deltaSeconds);
    }
}

void SceneManager::FlushDestroyed() {
    // A persistent node whose destruction is requested while the current scene flushes waits for
    // the next call.
    _persistent->FlushDestroyed();
    if (_current) {
        _current->FlushDestroyed();
    }
}

std::vector<Node*> SceneManager::RootsInDrawOrder() const {
    std::vector<Node*> roots;
    if (_current) {
        for (const auto& root : _current->Roots()) {
            roots.push_back(root.get());
        }
    }
    if (_persistent) {
        for (const auto& root : _persistent->Roots()) {
            roots.push_back(root.get());
        }
    }
    // Stable: equal orders keep scene roots under persistent ones, each in creation order.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Node* a, const Node* b) { return a->SortOrder() < b->SortOrder(); });
    return roots;
}

void SceneManager::Draw(DrawContext& context) {
    const NodeGeometry canvas = NodeGeometry::Canvas();
    for (Node* root : RootsInDrawOrder()) {
        root->RunDraw(context, canvas);
    }
}

void SceneManager::Shutdown() {
    _pending.reset();
    if (_current) {
        // The current scene goes first, so its clean-up can still find persistent objects.
        _current->ReleaseAll();
        _current.reset();
    }
    if (_persistent) {
        _persistent->ReleaseAll();
    }
}

}  // namespace Whitmoor::Platform::Engine
