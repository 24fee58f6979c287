#pragma once
// The match scene: the board view, the heads-up layer and the object named "MatchController"
// that the preparation controller hands a match's essential data before it starts. Registered
// under "MatchScene". Main thread only.

#include <string_view>

#include "Scripts/Match/Scene/MatchSceneServices.h"

namespace Whitmoor::Platform::Engine {
class Scene;
class SceneManager;
}  // namespace Whitmoor::Platform::Engine

namespace Whitmoor::Scripts::Match::Scene {

class MatchController;

class MatchScene {
public:
    static constexpr std::string_view SceneName = "MatchScene";
    static constexpr std::string_view ControllerName = "MatchController";

    // Registers the scene's builder; the services are copied and used by every load.
    static void Register(Platform::Engine::SceneManager& scenes, MatchSceneServices services);
    // Builds the scene's objects into a loaded scene and returns its controller.
    static MatchController& Build(Platform::Engine::Scene& scene, const MatchSceneServices& services);
};

}  // namespace Whitmoor::Scripts::Match::Scene
