#pragma once
// The 3D board as a node of the UI: draws its BoardScene into its own rectangle (put it first, under
// the UI), moves the fog every frame, turns canvas points into ray casts and world points into
// canvas points (to pin UI to anchors), and raises Clicked with the canvas point of a tap on it.
// Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "Platform/Engine/Board/BoardHit.h"
#include "Platform/Engine/Board/BoardRenderer.h"
#include "Platform/Engine/Board/BoardScene.h"
#include "Platform/Engine/Core/Event.h"
#include "Platform/Engine/Scene/Node.h"
#include "Platform/Engine/UI/PointerHandlers.h"

namespace Whitmoor::Platform::Engine {
class Renderer;
class SpriteLibrary;
}  // namespace Whitmoor::Platform::Engine

namespace Whitmoor::Platform::Engine::Board {

class BoardView : public Node, public IPointerClickHandler {
public:
    // Where the board's pictures are packaged.
    static constexpr std::string_view SpriteFolder = "Sprites/Board";

    explicit BoardView(std::string name = {});

    BoardScene& Scene() { return *_scene; }
    // For tweens and others that hold the scene weakly.
    const std::shared_ptr<BoardScene>& SceneHandle() const { return _scene; }
    const BoardScene& Scene() const { return *_scene; }

    // The tile pictures from the packaged sprites and the glow and fog made here; done when the
    // view wakes, before any tile is added. With the renderer, the tile pictures are checked for
    // transparency (opaque ones draw unblended, much faster without a graphics card).
    void LoadTextures(SpriteLibrary& sprites, Engine::Renderer* renderer = nullptr);

    // The view's rectangle in canvas units, and the camera's viewport set to its size.
    Rect CanvasRect();
    Ray CanvasPointToRay(glm::vec2 canvasPoint);
    std::optional<BoardHit> Raycast(glm::vec2 canvasPoint, std::string_view tag = {});
    // Nothing for a point behind the camera.
    std::optional<glm::vec2> WorldToCanvas(glm::vec3 world);

    Event<glm::vec2> Clicked;
    void OnPointerClick(const PointerEventData& event) override;

    const BoardRenderer& Renderer() const { return _renderer; }
    BoardRenderer& Renderer() { return _renderer; }

protected:
    void Awake() override;
    void Update(double deltaSeconds) override;
    void Draw(DrawContext& context, const NodeGeometry& geometry) override;

private:
    glm::vec2 ToViewport(const Rect& rect, glm::vec2 canvasPoint) const;

    std::shared_ptr<BoardScene> _scene;
    BoardRenderer _renderer;
};

}  // namespace Whitmoor::Platform::Engine::Board
