#include "Platform/Engine/UI/EventSystem.h"

#include "Platform/Engine/Scene/Node.h"
#include "Platform/Engine/Scene/SceneManager.h"
#include "Platform/Engine/UI/Selectable.h"

namespace Whitmoor::Platform::Engine {

namespace {

Node* HitNode(Node& node, const NodeGeometry& parent, glm::vec2 point) {
    if (!node.IsActiveSelf() || node.IsDestroyed()) {
        return nullptr;
    }
    const NodeGeometry geometry = node.ChildGeometry(parent);
    if (geometry.opacity <= EventSystem::HitOpacityThreshold) {
        return nullptr;
    }
    const glm::vec2 local = geometry.ToLocal(point);
    if (node.ClipsChildren() && !geometry.rect.Contains(local)) {
        return nullptr;
    }
    const auto& children = node.Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (Node* hit = HitNode(**it, geometry, point)) {
            return hit;
        }
    }
    if (node.BlocksPointer() && node.HitTestLocal(local, geometry)) {
        return &node;
    }
    return nullptr;
}

// The first node from `start` up to the root that implements the handler.
template <class Handler>
Node* FindHandler(Node* start) {
    for (Node* node = start; node != nullptr; node = node->Parent()) {
        if (dynamic_cast<Handler*>(node) != nullptr) {
            return node;
        }
    }
    return nullptr;
}

template <class Handler>
Handler* As(Node* node) {
    return node != nullptr ? dynamic_cast<Handler*>(node) : nullptr;
}

std::weak_ptr<Node> WeakOf(Node* node) {
    return node != nullptr ? node->Weak() : std::weak_ptr<Node>();
}

// A node that is gone or hidden takes no more events.
Node* Live(const std::weak_ptr<Node>& weak) {
    auto node = weak.lock();
    if (!node || node->IsDestroyed() || !node->IsActiveInHierarchy()) {
        return nullptr;
    }
    return node.get();
}

}  // namespace

Node* EventSystem::HitTest(glm::vec2 canvasPoint) const {
    const auto roots = _scenes.RootsInDrawOrder();
    const NodeGeometry canvas = NodeGeometry::Canvas();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
        if (Node* hit = HitNode(**it, canvas, canvasPoint)) {
            return hit;
        }
    }
    return nullptr;
}

bool EventSystem::IsPointerOverUi() const {
    return HitTest(_pointer) != nullptr;
}

Node* EventSystem::Focused() const {
    return Live(_focus);
}

void EventSystem::SetFocus(Node* node) {
    Node* current = _focus.lock().get();
    if (current == node) {
        return;
    }
    _focus = WeakOf(node);
    if (auto* handler = As<IFocusHandler>(current); handler != nullptr && !current->IsDestroyed()) {
        handler->OnBlur();
    }
    if (auto* handler = As<IFocusHandler>(node)) {
        handler->OnFocus();
    }
}

void EventSystem::CheckFocus() {
    auto focused = _focus.lock();
    if (focused && (focused->IsDestroyed() || !focused->IsActiveInHierarchy())) {
        _focus.reset();
        if (!focused->IsDestroyed()) {
            if (auto* handler = As<IFocusHandler>(focused.get())) {
                handler->OnBlur();
            }
        }
    }
}

void EventSystem::Process(const std::vector<InputEvent>& events) {
    CheckFocus();
    for (const auto& event : events) {
        switch (event.type) {
            case InputEventType::PointerDown:
                PointerDown(event);
                break;
            case InputEventType::PointerMove:
                PointerMove(event);
                break;
            case InputEventType::PointerUp:
                PointerUp(event);
                break;
            case InputEventType::Scroll:
                Scroll(event);
                break;
            case InputEventType::KeyDown:
            case InputEventType::KeyUp:
                if (auto* handler = As<IFocusHandler>(Focused())) {
                    handler->OnKey(event);
                }
                break;
            case InputEventType::TextInput:
                if (auto* handler = As<IFocusHandler>(Focused())) {
                    handler->OnTextInput(event.text);
                }
                break;
            case InputEventType::TextEditing:
                if (auto* handler = As<IFocusHandler>(Focused())) {
                    handler->OnComposition(event.text, event.editCursor);
                }
                break;
        }
        CheckFocus();
    }
}

void EventSystem::UpdateHover(Node* hit, const PointerEventData& data) {
    Node* target = FindHandler<IPointerHoverHandler>(hit);
    Node* previous = Live(_hover);
    if (target == previous) {
        return;
    }
    _hover = WeakOf(target);
    if (auto* handler = As<IPointerHoverHandler>(previous)) {
        handler->OnPointerExit(data);
    }
    if (auto* handler = As<IPointerHoverHandler>(target)) {
        handler->OnPointerEnter(data);
    }
}

void EventSystem::PointerDown(const InputEvent& event) {
    const glm::vec2 delta = event.position - _pointer;
    _pointer = event.position;
    _pressPosition = event.position;
    _down = true;
    _dragging = false;
    Node* hit = HitTest(event.position);
    _downOverUi = hit != nullptr;
    PointerEventData data{event.position, event.position, delta, {}};
    UpdateHover(hit, data);

    Node* press = FindHandler<IPointerPressHandler>(hit);
    Node* click = FindHandler<IPointerClickHandler>(hit);
    _press = WeakOf(press);
    _click = WeakOf(click);
    _drag = WeakOf(FindHandler<IDragHandler>(hit));
    _clickEligible = click != nullptr;

    // Pressing anything else takes the focus away from a text input.
    Node* focusTarget = FindHandler<IFocusHandler>(hit);
    if (auto* selectable = dynamic_cast<Selectable*>(focusTarget);
        selectable != nullptr && !selectable->Interactable()) {
        focusTarget = nullptr;
    }
    SetFocus(focusTarget);

    if (auto* handler = As<IPointerPressHandler>(press)) {
        handler->OnPointerDown(data);
    }
}

void EventSystem::PointerMove(const InputEvent& event) {
    const glm::vec2 delta = event.position - _pointer;
    _pointer = event.position;
    PointerEventData data{event.position, _pressPosition, delta, {}};
    UpdateHover(HitTest(event.position), data);
    if (!_down) {
        return;
    }
    Node* drag = Live(_drag);
    if (drag == nullptr) {
        return;
    }
    if (!_dragging) {
        const glm::vec2 moved = event.position - _pressPosition;
        if (glm::dot(moved, moved) < DragThreshold * DragThreshold) {
            return;
        }
        _dragging = true;
        // The drag takes the press from a different node under it (a button in a scroll area).
        Node* press = Live(_press);
        if (press != nullptr && press != drag) {
            if (auto* handler = As<IPointerPressHandler>(press)) {
                handler->OnPointerUp(data);
            }
            _press.reset();
        }
        if (Live(_click) != drag) {
            _clickEligible = false;
        }
        As<IDragHandler>(drag)->OnBeginDrag(data);
    }
    if (Node* still = Live(_drag)) {
        As<IDragHandler>(still)->OnDrag(data);
    }
}

void EventSystem::PointerUp(const InputEvent& event) {
    const glm::vec2 delta = event.position - _pointer;
    _pointer = event.position;
    PointerEventData data{event.position, _pressPosition, delta, {}};
    if (!_down) {
        return;
    }
    _down = false;
    if (auto* handler = As<IPointerPressHandler>(Live(_press))) {
        handler->OnPointerUp(data);
    }
    Node* click = Live(_click);
    if (_clickEligible && click != nullptr &&
        FindHandler<IPointerClickHandler>(HitTest(event.position)) == click) {
        As<IPointerClickHandler>(click)->OnPointerClick(data);
    }
    if (_dragging) {
        if (auto* handler = As<IDragHandler>(Live(_drag))) {
            handler->OnEndDrag(data);
        }
    }
    _dragging = false;
    _press.reset();
    _click.reset();
    _drag.reset();
    _clickEligible = false;
}

void EventSystem::Scroll(const InputEvent& event) {
    PointerEventData data{event.position, _pressPosition, {}, event.scroll};
    if (auto* handler = As<IScrollHandler>(FindHandler<IScrollHandler>(HitTest(event.position)))) {
        handler->OnScroll(data);
    }
}

}  // namespace Whitmoor::Platform::Engine
