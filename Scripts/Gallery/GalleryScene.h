#pragma once
// The widget gallery: one scene that shows every widget of the UI toolkit with live tweens, in
// English and Japanese, so the toolkit can be seen and checked (whitmoor --gallery). Main thread only.

#include <string_view>

namespace Whitmoor::Platform::Engine {
class Scene;
class SceneManager;
}  // namespace Whitmoor::Platform::Engine

namespace Whitmoor::Scripts::Gallery {

using Platform::Engine::Scene;
using Platform::Engine::SceneManager;

class GalleryScene {
public:
    static constexpr std::string_view Name = "Gallery";

    // Registers the scene under Name.
    static void Register(SceneManager& scenes);
    static void Build(Scene& scene);
};

}  // namespace Whitmoor::Scripts::Gallery
