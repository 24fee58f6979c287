/*
 * Maps each event name to two lists of weakly held nodes; Send looks the name up, hides one list
 * and then shows the other.
 */
#include "Scripts/Common/UI/NavigationGraph.h"

#include <spdlog/spdlog.h>

#include "Scripts/Common/UI/FadeBaseView.h"

namespace Whitmoor::Scripts::Common::UI {

void NavigationGraph::Declare(std::string eventName, const std::vector<Platform::Engine::Node*>& show,
                              const std::vector<Platform::Engine::Node*>& hide) {
    // The first use of a name creates its edge, even with both lists empty, and Send then returns
    // true for it. The node pointers are dereferenced below, so none may be null.
    Edge& edge = _edges[std::move(eventName)];
    for (auto* node : show) {
        edge.show.push_back(node->Weak());
    }
    for (auto* node : hide) {
        edge.hide.push_back(node->Weak());
    }
}

bool NavigationGraph::Send(std::string_view eventName) {
    const auto found = _edges.find(eventName);
    if (found == _edges.end()) {
        spdlog::warn("No view answers the navigation event {}", eventName);
        return false;
    }
    // Hiding goes first, so a plain node named in both lists ends up active.
    for (const auto& weak : found->second.hide) {
        // A node can be destroyed while something still holds it, so a successful lock is not
        // enough.
        if (auto node = weak.lock(); node && !node->IsDestroyed()) {
            if (auto* view = dynamic_cast<FadeBaseView*>(node.get())) {
                view->Hide();
            } else {
                node->SetActive(false);
            }
        }
    }
    for (const auto& weak : found->second.show) {
        if (auto node = weak.lock(); node && !node->IsDestroyed()) {
            if (auto* view = dynamic_cast<FadeBaseView*>(node.get())) {
                view->Show();
            } else {
                node->SetActive(true);
            }
        }
    }
    return true;
}

}  // namespace Whitmoor::Scripts::Common::UI
