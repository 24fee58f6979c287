#pragma once
// What a node implements to hear the pointer and the keyboard through the event system. The
// event system looks for the first ancestor of the node under the pointer (itself included) that
// implements the interface in question.

#include <string>

#include <glm/glm.hpp>

#include "Platform/Engine/Input/InputEvent.h"

namespace Whitmoor::Platform::Engine {

struct PointerEventData {
    glm::vec2 position{0.0f};       // canvas units
    glm::vec2 pressPosition{0.0f};  // where the pointer went down
    glm::vec2 delta{0.0f};          // movement since the last event
    glm::vec2 scroll{0.0f};         // wheel steps, for scroll events
};

class IPointerPressHandler {
public:
    virtual ~IPointerPressHandler() = default;
    virtual void OnPointerDown(const PointerEventData& event) = 0;
    // Also when a drag elsewhere takes the press away.
    virtual void OnPointerUp(const PointerEventData& event) = 0;
};

class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    // Down and up on this node, with no drag in between.
    virtual void OnPointerClick(const PointerEventData& event) = 0;
};

class IPointerHoverHandler {
public:
    virtual ~IPointerHoverHandler() = default;
    virtual void OnPointerEnter(const PointerEventData& event) = 0;
    virtual void OnPointerExit(const PointerEventData& event) = 0;
};

class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& event) = 0;
    virtual void OnDrag(const PointerEventData& event) = 0;
    virtual void OnEndDrag(const PointerEventData& event) = 0;
};

class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(const PointerEventData& event) = 0;
};

// A node that takes the keyboard focus when pressed or reached by Tab (every selectable).
class IFocusHandler {
public:
    virtual ~IFocusHandler() = default;
    virtual void OnFocus() = 0;
    // The focus moved elsewhere, or the node was hidden or destroyed.
    virtual void OnBlur() = 0;
    // True when the node used the key; the event system acts on the others (Tab, Enter, Escape).
    virtual bool OnKey(const InputEvent& event) = 0;
    virtual void OnTextInput(const std::string& text) = 0;
    virtual void OnComposition(const std::string& text, int cursor) = 0;
};

// A layer that Escape closes (an open list, a pop-up). The topmost open one hears Escape first,
// and while one is open Tab moves only among the widgets inside it.
class ICancelHandler {
public:
    virtual ~ICancelHandler() = default;
    // False while closing or closed, so that Escape reaches the layer below.
    virtual bool IsOpen() const = 0;
    // Closes the layer as its cancel or close button would; true when it did.
    virtual bool OnCancel() = 0;
    // Enter while no widget inside has the keyboard focus: the layer's default button, if any.
    virtual bool OnSubmit() { return false; }
};

}  // namespace Whitmoor::Platform::Engine
