#pragma once
// A scene's navigation graph: for each navigation event name, the views it shows and the views it
// hides. Fading views fade; other nodes are simply switched on or off. Declared by each scene's
// controller; held weakly, so views destroyed with their scene drop out. Main thread only.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Engine/Scene/Node.h"

namespace Whitmoor::Scripts::Common::UI {

class NavigationGraph {
public:
    // Adds to what the event already shows and hides.
    void Declare(std::string eventName, const std::vector<Platform::Engine::Node*>& show,
                 const std::vector<Platform::Engine::Node*>& hide);
    // False (and a warning) for an event the scene never declared.
    bool Send(std::string_view eventName);
    bool IsDeclared(std::string_view eventName) const { return _edges.find(eventName) != _edges.end(); }

private:
    struct Edge {
        std::vector<std::weak_ptr<Platform::Engine::Node>> show;
        std::vector<std::weak_ptr<Platform::Engine::Node>> hide;
    };
    std::map<std::string, Edge, std::less<>> _edges;
};

}  // namespace Whitmoor::Scripts::Common::UI
