#pragma once
// Routes the frame's input to the UI: presses, clicks, drags, hover and the wheel go to the node
// under the pointer (the topmost visible node that blocks the pointer, respecting anchors,
// scaling, rotation, clipping and opacity) and keys and text to the focused node. A drag that
// starts on a button inside a scroll area goes to the scroll area and cancels the click.
// The keyboard: the focused node hears keys first; then Escape closes the topmost open layer (a
// list, a pop-up), Tab and Shift+Tab move the focus among the usable selectables in tree order
// (inside the topmost open layer while one is open), and Enter presses the widget the keyboard
// focused, or else the open layer's default button. Keys nobody used are raised as UnhandledKey
// for the scene. Main thread only.

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "Platform/Engine/Core/Event.h"
#include "Platform/Engine/Input/InputEvent.h"
#include "Platform/Engine/UI/PointerHandlers.h"

namespace Whitmoor::Platform::Engine {

class Node;
class SceneManager;
class Selectable;

class EventSystem {
public:
    // Movement, in canvas units, before a press becomes a drag.
    static constexpr float DragThreshold = 12.0f;
    // Subtrees fainter than this take no hits: a faded-out view does not catch taps.
    static constexpr float HitOpacityThreshold = 0.01f;

    explicit EventSystem(SceneManager& scenes) : _scenes(scenes) {}

    void Process(const std::vector<InputEvent>& events);

    // The topmost node that blocks the pointer at a canvas point.
    Node* HitTest(glm::vec2 canvasPoint) const;
    // Whether the pointer is over the UI now, and whether it was when it last went down (so that
    // a tap on a button does not also tap the board under it).
    bool IsPointerOverUi() const;
    bool PointerDownWasOverUi() const { return _downOverUi; }

    Node* Focused() const;
    // `visible`: the focus came from the keyboard, so the widget shows its focus ring.
    void SetFocus(Node* node, bool visible = false);
    bool IsFocusVisible() const { return _focusVisible; }
    // Tab: the next (or previous) usable selectable after the focused one, wrapping around.
    bool MoveFocus(bool backwards);
    // Escape: closes the topmost open layer; false when none is open.
    bool Cancel();
    // The topmost open layer (an ICancelHandler), or null.
    Node* TopLayer() const;

    // Key downs that no widget used: a scene's own keys (leave on Escape, confirm on Enter).
    Event<InputEvent> UnhandledKey;

    Node* PressedNode() const { return _press.lock().get(); }
    bool IsDragging() const { return _dragging; }

private:
    void PointerDown(const InputEvent& event);
    void PointerMove(const InputEvent& event);
    void PointerUp(const InputEvent& event);
    void Scroll(const InputEvent& event);
    void UpdateHover(Node* hit, const PointerEventData& data);
    void CheckFocus();
    bool KeyDown(const InputEvent& event);
    // Usable selectables and open layers, in tree order (the last layer is the topmost).
    void Collect(std::vector<Selectable*>* selectables, std::vector<Node*>* layers) const;

    SceneManager& _scenes;
    glm::vec2 _pointer{0.0f};
    glm::vec2 _pressPosition{0.0f};
    std::weak_ptr<Node> _press;
    std::weak_ptr<Node> _click;
    std::weak_ptr<Node> _drag;
    std::weak_ptr<Node> _hover;
    std::weak_ptr<Node> _focus;
    // Where Tab goes on from after the focus was lost (an edit ended by Enter).
    std::weak_ptr<Node> _lastFocus;
    bool _focusVisible = false;
    bool _down = false;
    bool _dragging = false;
    bool _clickEligible = false;
    bool _downOverUi = false;
};

}  // namespace Whitmoor::Platform::Engine
