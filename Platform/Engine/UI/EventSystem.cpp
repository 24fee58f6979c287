/*
 * Turns each queued input event into calls on the handler interfaces that nodes implement. Pointer
 * events first find a node with HitTest, then climb its parents to the nearest one with the wanted
 * handler, so a label inside a button still reaches the button. PointerDown picks the press, click
 * and drag targets, and PointerMove and PointerUp keep working with those until the release clears
 * them. Keys go to the focus first, then to the pop-up and Tab rules, which walk the tree afresh
 * through Collect. Targets are held weakly and looked up again through Live, because a callback
 * may hide or destroy a node.
 */
#include "Platform/Engine/UI/EventSystem.h"

#include <algorithm>

#include "Platform/Engine/Scene/Node.h"
#include "Platform/Engine/Scene/SceneManager.h"
#include "Platform/Engine/UI/Selectable.h"

namespace Whitmoor::Platform::Engine {

namespace {

// Walks the subtree front to back: children from last to first, then the node itself, so the first
// hit is the one drawn on top. A child may be hit outside its parent's rectangle unless the parent
// clips.
Node* HitNode(Node& node, const NodeGeometry& parent, glm::vec2 point) {
    if (!node.IsActiveSelf() || node.IsDestroyed()) {
        return nullptr;
    }
    const NodeGeometry geometry = node.ChildGeometry(parent);
    // Opacity comes down from the parents through the geometry, so one faded ancestor takes its
    // whole subtree out of hit testing.
    if (geometry.opacity <= EventSystem::HitOpacityThreshold) {
        return nullptr;
    }
    const glm::vec2 local = geometry.ToLocal(point);
    // A point outside a clipping node also rules out the node itself, not just its children.
    if (node.ClipsChildren() && !geometry.rect.Contains(local)) {
        return nullptr;
    }
    const auto& children = node.Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (Node* hit = HitNode(**it, geometry, point)) {
            return hit;
        }
    }
    // A node that does not block the pointer can still have children that were hit above; here it
    // merely lets the search go on to what lies behind it.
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

// Accepts null and gives null back, so the result of Live or FindHandler can be passed in directly
// and tested once.
template <class Handler>
Handler* As(Node* node) {
    return node != nullptr ? dynamic_cast<Handler*>(node) : nullptr;
}

// Adds a node before its children, which gives Tab its order and leaves the topmost open layer
// last. Either list may be null when the caller does not need it. Hidden and faded subtrees are
// skipped by the same rules as in HitNode, so the keyboard cannot reach what the pointer cannot
// see.
void CollectNode(Node& node, const NodeGeometry& parent, std::vector<Selectable*>* selectables,
                 std::vector<Node*>* layers) {
    if (!node.IsActiveSelf() || node.IsDestroyed()) {
        return;
    }
    const NodeGeometry geometry = node.ChildGeometry(parent);
    if (geometry.opacity <= EventSystem::HitOpacityThreshold) {
        return;
    }
    if (auto* layer = dynamic_cast<ICancelHandler*>(&node);
        layers != nullptr && layer != nullptr && layer->IsOpen()) {
        layers->push_back(&node);
    }
    if (auto* selectable = dynamic_cast<Selectable*>(&node);
        selectables != nullptr && selectable != nullptr && selectable->Interactable() &&
        selectable->KeyboardFocusable()) {
        selectables->push_back(selectable);
    }
    for (const auto& child : node.Children()) {
        CollectNode(*child, geometry, selectables, layers);
    }
}

// A node counts as inside itself, so a layer that is also a selectable stays reachable by Tab and
// Enter.
bool IsInside(const Node* node, const Node* ancestor) {
    for (; node != nullptr; node = node->Parent()) {
        if (node == ancestor) {
            return true;
        }
    }
    return false;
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
    // The lock ends on return, so this pointer keeps nothing alive. Look the node up again after
    // calling a handler that might remove it.
    return node.get();
}

}  // namespace

Node* EventSystem::HitTest(glm::vec2 canvasPoint) const {
    // Roots come in draw order, so the last one lies on top and is asked first.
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

void EventSystem::SetFocus(Node* node, bool visible) {
    // Set before the early return below: focusing the same node again sends no OnBlur or OnFocus
    // but can still switch the focus ring on or off.
    _focusVisible = node != nullptr && visible;
    Node* current = _focus.lock().get();
    if (current == node) {
        return;
    }
    // Remembered also when the focus is cleared with null, so that Tab can go on from the old
    // place.
    if (current != nullptr && !current->IsDestroyed()) {
        _lastFocus = _focus;
    }
    // The new focus is stored before either callback runs, so a handler that asks Focused() sees
    // the new state.
    _focus = WeakOf(node);
    if (auto* handler = As<IFocusHandler>(current); handler != nullptr && !current->IsDestroyed()) {
        handler->OnBlur();
    }
    if (auto* handler = As<IFocusHandler>(node)) {
        handler->OnFocus();
    }
}

// Drops a focus that was hidden or destroyed. A hidden node still hears OnBlur so it can end its
// edit; a destroyed one hears nothing. The reference is cleared first, and the local lock keeps
// the node alive during the call.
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
    // Nodes may have gone since the last frame. The check is repeated after each event below,
    // because a handler can close the view that held the focus before the next event in the same
    // batch.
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
                if (!KeyDown(event)) {
                    UnhandledKey.Invoke(event);
                }
                break;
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

// Returns whether the key was used; on false, Process raises UnhandledKey.
bool EventSystem::KeyDown(const InputEvent& event) {
    if (auto* handler = As<IFocusHandler>(Focused()); handler != nullptr && handler->OnKey(event)) {
        return true;
    }
    switch (event.key) {
        case SDLK_ESCAPE:
            // A held Escape closes one layer, not a whole stack. Its repeats count as unused and
            // go on to UnhandledKey.
            return !event.repeat && Cancel();
        case SDLK_TAB:
            return MoveFocus((event.modifiers & KMOD_SHIFT) != 0);
        case SDLK_RETURN:
        case SDLK_KP_ENTER: {
            // Only a focus the keyboard gave: a button pressed by the mouse earlier must not take
            // the scene's Enter. Nor a widget behind an open pop-up.
            auto* selectable = dynamic_cast<Selectable*>(Focused());
            Node* layer = TopLayer();
            if (selectable == nullptr || !_focusVisible || !selectable->Interactable() ||
                (layer != nullptr && !IsInside(selectable, layer))) {
                // An open pop-up takes Enter for its default button rather than let it reach the
                // scene behind it.
                auto* handler = dynamic_cast<ICancelHandler*>(layer);
                return handler != nullptr && !event.repeat && handler->OnSubmit();
            }
            // A held key repeats: one press per key press.
            if (!event.repeat) {
                selectable->Submit();
            }
            // Repeats are reported as used although they do nothing, so holding Enter on a button
            // does not leak into the scene.
            return true;
        }
        default:
            return false;
    }
}

void EventSystem::Collect(std::vector<Selectable*>* selectables, std::vector<Node*>* layers) const {
    const NodeGeometry canvas = NodeGeometry::Canvas();
    for (Node* root : _scenes.RootsInDrawOrder()) {
        CollectNode(*root, canvas, selectables, layers);
    }
}

Node* EventSystem::TopLayer() const {
    std::vector<Node*> layers;
    Collect(nullptr, &layers);
    // Collect visits parents before children and siblings in order, so the last entry is the one
    // on top.
    return layers.empty() ? nullptr : layers.back();
}

bool EventSystem::MoveFocus(bool backwards) {
    std::vector<Selectable*> order;
    std::vector<Node*> layers;
    Collect(&order, &layers);
    if (!layers.empty()) {
        // While a layer is open, Tab stays within it; widgets behind it are dropped from the
        // order.
        std::erase_if(order, [layer = layers.back()](Selectable* s) { return !IsInside(s, layer); });
    }
    if (order.empty()) {
        return false;
    }
    Node* from = Focused();
    // Without a live focus, Tab continues from the last focused node if that is still shown.
    if (from == nullptr) {
        from = Live(_lastFocus);
    }
    const auto at = std::find(order.begin(), order.end(), from);
    const auto count = static_cast<std::ptrdiff_t>(order.size());
    std::ptrdiff_t next;
    // The starting node may be missing from the order, for example when it lies behind the open
    // layer. Tab then enters at the first widget and Shift+Tab at the last.
    if (at == order.end()) {
        next = backwards ? count - 1 : 0;
    } else {
        // Stepping back adds count - 1 rather than subtracting 1, so the remainder never goes
        // negative. With 4 widgets, back from 0 gives (0 + 3) % 4 = 3, and forward from 3 gives (3
        // + 1) % 4 = 0.
        next = ((at - order.begin()) + (backwards ? count - 1 : 1)) % count;
    }
    SetFocus(order[static_cast<std::size_t>(next)], true);
    return true;
}

// Asks the open layers from the top down and stops at the first whose OnCancel returns true; one
// that returns false passes Escape to the layer below it.
bool EventSystem::Cancel() {
    std::vector<Node*> layers;
    Collect(nullptr, &layers);
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        // Holds the layer alive while OnCancel runs, since closing may remove it from the tree.
        auto alive = (*it)->Weak().lock();
        if (auto* layer = dynamic_cast<ICancelHandler*>(alive.get()); layer != nullptr && layer->OnCancel()) {
            return true;
        }
    }
    return false;
}

void EventSystem::UpdateHover(Node* hit, const PointerEventData& data) {
    Node* target = FindHandler<IPointerHoverHandler>(hit);
    Node* previous = Live(_hover);
    // Compares handlers, not hit nodes: moving between two children of one hoverable widget raises
    // neither exit nor enter.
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
    // Kept until the next press, so a scene can still ask about it after the release.
    _downOverUi = hit != nullptr;
    PointerEventData data{event.position, event.position, delta, {}};
    UpdateHover(hit, data);

    // These three may be different nodes, such as a button for press and click and the scroll area
    // around it for drag. PointerMove settles which of them wins.
    Node* press = FindHandler<IPointerPressHandler>(hit);
    Node* click = FindHandler<IPointerClickHandler>(hit);
    _press = WeakOf(press);
    _click = WeakOf(click);
    _drag = WeakOf(FindHandler<IDragHandler>(hit));
    _clickEligible = click != nullptr;

    // Pressing anything else takes the focus away from a text input.
    Node* focusTarget = FindHandler<IFocusHandler>(hit);
    // Pressing a disabled widget clears the focus instead of moving it there.
    if (auto* selectable = dynamic_cast<Selectable*>(focusTarget);
        selectable != nullptr && !selectable->Interactable()) {
        focusTarget = nullptr;
    }
    // The focus is not marked visible, so Enter will not press a widget that was only clicked. It
    // moves before OnPointerDown, so a text input has already lost it when the button's handler
    // runs.
    SetFocus(focusTarget);

    if (auto* handler = As<IPointerPressHandler>(press)) {
        handler->OnPointerDown(data);
    }
}

void EventSystem::PointerMove(const InputEvent& event) {
    const glm::vec2 delta = event.position - _pointer;
    _pointer = event.position;
    PointerEventData data{event.position, _pressPosition, delta, {}};
    // Hover follows the pointer whether or not a button is held; the rest needs a press.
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
        // Compares squared lengths to avoid a root. The threshold is 12, squared 144: a move of
        // (8, 8) gives 128 and is still a press, while (9, 8) gives 145 and starts the drag.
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
        // A node that handles both the drag and the click keeps its click; otherwise starting the
        // drag cancels it.
        if (Live(_click) != drag) {
            _clickEligible = false;
        }
        As<IDragHandler>(drag)->OnBeginDrag(data);
    }
    // Looked up again because OnBeginDrag may have removed the node. The move that starts a drag
    // also delivers its first OnDrag.
    if (Node* still = Live(_drag)) {
        As<IDragHandler>(still)->OnDrag(data);
    }
}

void EventSystem::PointerUp(const InputEvent& event) {
    const glm::vec2 delta = event.position - _pointer;
    _pointer = event.position;
    PointerEventData data{event.position, _pressPosition, delta, {}};
    // A release without a press, or a second one, just updates the pointer position.
    if (!_down) {
        return;
    }
    _down = false;
    if (auto* handler = As<IPointerPressHandler>(Live(_press))) {
        handler->OnPointerUp(data);
    }
    // Looked up after OnPointerUp, which may have hidden or destroyed the target.
    Node* click = Live(_click);
    // The release must land on the same click handler as the press. Sliding off a button and
    // letting go cancels the click; sliding back on before the release keeps it.
    if (_clickEligible && click != nullptr &&
        FindHandler<IPointerClickHandler>(HitTest(event.position)) == click) {
        As<IPointerClickHandler>(click)->OnPointerClick(data);
    }
    // The drag ends after the press and the click, and _dragging is still true while these
    // handlers run, so they can tell a drag from a tap through IsDragging().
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
    // The wheel goes to the nearest scrollable node around the hit one and leaves the press, the
    // focus and the stored pointer position alone.
    PointerEventData data{event.position, _pressPosition, {}, event.scroll};
    if (auto* handler = As<IScrollHandler>(FindHandler<IScrollHandler>(HitTest(event.position)))) {
        handler->OnScroll(data);
    }
}

}  // namespace Whitmoor::Platform::Engine
