#pragma once
// The base of the widgets a player presses: usable or not, and a visual state (normal,
// highlighted under a hovering mouse, pressed, disabled) that tints a target graphic and is
// announced to whoever dresses the widget further. It takes the keyboard focus when pressed or
// reached by Tab; Enter then presses it, and a ring shows the focus reached by the keyboard.
// Main thread only.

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

class Selectable : public Node,
                   public IPointerPressHandler,
                   public IPointerHoverHandler,
                   public IFocusHandler {
public:
    explicit Selectable(std::string name = {});

    bool Interactable() const { return _interactable; }
    void SetInteractable(bool interactable);
    SelectionState State() const { return _state; }
    // The graphic tinted by the state (usually the widget's background).
    void SetTargetGraphic(Graphic* graphic);
    Graphic* TargetGraphic() const;
    void SetColors(const ColorBlock& colors);

    // Whether Tab stops here (a full-screen blocker behind a list does not).
    bool KeyboardFocusable() const { return _keyboardFocusable; }
    void SetKeyboardFocusable(bool focusable) { _keyboardFocusable = focusable; }
    bool HasFocus() const { return _hasFocus; }
    void SetFocusRingColor(Color color) { _focusRing = color; }
    // Enter on the focused widget: what a click does (a button clicks, a toggle flips).
    virtual void Submit() {}

    // Raised when the visual state changes, with the new state.
    Event<SelectionState> StateChanged;

    void OnPointerDown(const PointerEventData& event) override;
    void OnPointerUp(const PointerEventData& event) override;
    void OnPointerEnter(const PointerEventData& event) override;
    void OnPointerExit(const PointerEventData& event) override;
    void OnFocus() override { _hasFocus = true; }
    void OnBlur() override { _hasFocus = false; }
    bool OnKey(const InputEvent&) override { return false; }
    void OnTextInput(const std::string&) override {}
    void OnComposition(const std::string&, int) override {}

protected:
    void Update(double deltaSeconds) override;
    void RefreshState();
    bool IsPressed() const { return _pressed; }
    void DrawOver(DrawContext& context, const NodeGeometry& geometry) override;
    // The focus ring, when the focus came from the keyboard.
    void DrawFocusRing(DrawContext& context, const NodeGeometry& geometry);

private:
    void ApplyTint();

    bool _interactable = true;
    bool _pressed = false;
    bool _hovered = false;
    bool _keyboardFocusable = true;
    bool _hasFocus = false;
    Color _focusRing = Color::FromBytes(0xFF, 0xB1, 0x00);
    SelectionState _state = SelectionState::Normal;
    std::weak_ptr<Node> _target;
    ColorBlock _colors;
};

}  // namespace Whitmoor::Platform::Engine
