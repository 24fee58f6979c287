/*
 * Keeps the pressed, hovered and interactable flags of a widget and reduces them to one visual
 * state. Pointer handlers and SetInteractable change a flag and call RefreshState, which on a real
 * change tints the target graphic and then raises StateChanged. Keyboard focus is kept apart from
 * that state and appears only as a ring drawn over the widget.
 */
#include "Platform/Engine/UI/Selectable.h"

#include "Platform/Engine/App/EngineContext.h"
#include "Platform/Engine/Core/Affine2D.h"
#include "Platform/Engine/Render/Renderer.h"
#include "Platform/Engine/Scene/DrawContext.h"
#include "Platform/Engine/UI/EventSystem.h"
#include "Platform/Engine/UI/Graphic.h"

namespace Whitmoor::Platform::Engine {

Selectable::Selectable(std::string name) : Node(std::move(name)) {
    SetBlocksPointer(true);
}

void Selectable::SetInteractable(bool interactable) {
    _interactable = interactable;
    if (!interactable) {
        // Drops the press, so enabling the widget again does not bring it back pressed. The hover
        // flag stays, and the widget can return straight to Highlighted.
        _pressed = false;
    }
    RefreshState();
}

void Selectable::SetTargetGraphic(Graphic* graphic) {
    // Held weakly, so the graphic may be destroyed before this widget. A graphic that is replaced
    // keeps its last tint.
    _target = graphic != nullptr ? graphic->Weak() : std::weak_ptr<Node>();
    // Applied directly, since RefreshState does nothing while the state is unchanged.
    ApplyTint();
}

Graphic* Selectable::TargetGraphic() const {
    auto target = _target.lock();
    // A destroyed node can still be held by another owner, so a successful lock is not enough. The
    // cast holds because SetTargetGraphic stores nothing but a Graphic.
    return target && !target->IsDestroyed() ? static_cast<Graphic*>(target.get()) : nullptr;
}

void Selectable::SetColors(const ColorBlock& colors) {
    _colors = colors;
    ApplyTint();
}

void Selectable::OnPointerDown(const PointerEventData&) {
    if (_interactable) {
        _pressed = true;
        RefreshState();
    }
}

void Selectable::OnPointerUp(const PointerEventData&) {
    // Cleared even when not interactable, so no press outlives its release.
    _pressed = false;
    RefreshState();
}

void Selectable::OnPointerEnter(const PointerEventData&) {
    // Tracked while disabled too, so enabling the widget under the pointer highlights it at once.
    _hovered = true;
    RefreshState();
}

void Selectable::OnPointerExit(const PointerEventData&) {
    _hovered = false;
    RefreshState();
}

void Selectable::Update(double) {
    // A widget hidden mid-press must not come back pressed.
    if (_pressed && !IsActiveInHierarchy()) {
        _pressed = false;
        RefreshState();
    }
}

void Selectable::DrawOver(DrawContext& context, const NodeGeometry& geometry) {
    DrawFocusRing(context, geometry);
}

void Selectable::DrawFocusRing(DrawContext& context, const NodeGeometry& geometry) {
    const EngineContext* engine = Context();
    // The widget's own flag is not enough: the event system must also want focus shown and name
    // this widget as the focused one.
    if (!_hasFocus || engine == nullptr || engine->events == nullptr || !engine->events->IsFocusVisible() ||
        engine->events->Focused() != this) {
        return;
    }
    // Four bars just outside the rectangle, so the widget's own look is not covered.
    constexpr float Gap = 2.0f;
    constexpr float Width = 4.0f;
    const Rect& r = geometry.rect;
    // A rectangle from 0 to 100 gets a ring from -6 to 106: a gap of 2 and a bar of 4 on each
    // side.
    const float left = r.x - Gap - Width;
    const float right = r.x + r.width + Gap + Width;
    const float bottom = r.y - Gap - Width;
    const float top = r.y + r.height + Gap + Width;
    const Color color = _focusRing.WithAlpha(_focusRing.a * geometry.opacity);
    // Each corner goes through the world transform, so the ring turns and scales with the widget.
    const auto bar = [&](float x0, float y0, float x1, float y1) {
        context.renderer.FillQuad(
            Quad{Affine2D::Apply(geometry.world, {x0, y0}), Affine2D::Apply(geometry.world, {x1, y0}),
                 Affine2D::Apply(geometry.world, {x1, y1}), Affine2D::Apply(geometry.world, {x0, y1})},
            color);
    };
    bar(left, top - Width, right, top);
    bar(left, bottom, right, bottom + Width);
    // The side bars fit between the top and bottom bars; overlapping corners would show darker
    // when the ring is translucent.
    bar(left, bottom + Width, left + Width, top - Width);
    bar(right - Width, bottom + Width, right, top - Width);
}

// Disabled wins over pressed, and pressed over hovered, so a held widget stays Pressed when the
// pointer slides off it.
void Selectable::RefreshState() {
    SelectionState state = SelectionState::Normal;
    if (!_interactable) {
        state = SelectionState::Disabled;
    } else if (_pressed) {
        state = SelectionState::Pressed;
    } else if (_hovered) {
        state = SelectionState::Highlighted;
    }
    if (state == _state) {
        return;
    }
    // Stored and tinted before the event, so a handler that reads State or restyles the graphic
    // works on the new state.
    _state = state;
    ApplyTint();
    StateChanged.Invoke(_state);
}

void Selectable::ApplyTint() {
    Graphic* target = TargetGraphic();
    if (target == nullptr) {
        return;
    }
    switch (_state) {
        case SelectionState::Normal:
            target->SetTint(_colors.normal);
            break;
        case SelectionState::Highlighted:
            target->SetTint(_colors.highlighted);
            break;
        case SelectionState::Pressed:
            target->SetTint(_colors.pressed);
            break;
        case SelectionState::Selected:
            target->SetTint(_colors.selected);
            break;
        case SelectionState::Disabled:
            target->SetTint(_colors.disabled);
            break;
    }
}

}  // namespace Whitmoor::Platform::Engine
