#pragma once
// The base of the widgets a player presses: usable or not, and a visual state (normal,
// highlighted under a hovering mouse, pressed, disabled) that tints a target graphic and is
// announced to whoever dresses the widget further. Main thread only.

#include <memory>
#include <string>

#include "Platform/Engine/Core/Color.h"
#include "Platform/Engine/Core/Event.h"
#include "Platform/Engine/Scene/Node.h"
#include "Platform/Engine/UI/PointerHandlers.h"

namespace Whitmoor::Platform::Engine {

class Graphic;

enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

struct ColorBlock {
    Color normal = Color::White();
    Color highlighted = Color::FromBytes(245, 245, 245);
    Color pressed = Color::FromBytes(200, 200, 200);
    Color selected = Color::FromBytes(245, 245, 245);
    Color disabled = Color::FromBytes(200, 200, 200, 128);
};

class Selectable : public Node, public IPointerPressHandler, public IPointerHoverHandler {
public:
    explicit Selectable(std::string name = {});

    bool Interactable() const { return _interactable; }
    void SetInteractable(bool interactable);
    SelectionState State() const { return _state; }
    // The graphic tinted by the state (usually the widget's background).
    void SetTargetGraphic(Graphic* graphic);
    Graphic* TargetGraphic() const;
    void SetColors(const ColorBlock& colors);

    // Raised when the visual state changes, with the new state.
    Event<SelectionState> StateChanged;

    void OnPointerDown(const PointerEventData& event) override;
    void OnPointerUp(const PointerEventData& event) override;
    void OnPointerEnter(const PointerEventData& event) override;
    void OnPointerExit(const PointerEventData& event) override;

protected:
    void Update(double deltaSeconds) override;
    void RefreshState();
    bool IsPressed() const { return _pressed; }

private:
    void ApplyTint();

    bool _interactable = true;
    bool _pressed = false;
    bool _hovered = false;
    SelectionState _state = SelectionState::Normal;
    std::weak_ptr<Node> _target;
    ColorBlock _colors;
};

}  // namespace Whitmoor::Platform::Engine
