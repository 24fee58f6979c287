/*
 * Maps a pointer position along a track to a value, and the value back to the fill and handle.
 * Changes of value pass through Set, which clamps, rounds when asked, updates the visuals and, if
 * told to, raises ValueChanged. Presses and drags enter through SetFromPointer, which works in the
 * handle's area, so the handle lands under the pointer.
 */
#include "Platform/Engine/UI/Slider.h"

#include <algorithm>
#include <cmath>

namespace Whitmoor::Platform::Engine {

Slider::Slider(std::string name) : Selectable(std::move(name)) {
    SetSize({480.0f, 48.0f});
    _background = &AddChild<Image>("Background");
    _background->SetAnchors({0.0f, 0.25f}, {1.0f, 0.75f});
    _background->SetSize({0.0f, 0.0f});
    // The images let the pointer through, so a press on any of them reaches the slider itself.
    _background->SetBlocksPointer(false);
    _fillArea = &AddChild<Node>("FillArea");
    _fillArea->SetAnchors({0.0f, 0.25f}, {1.0f, 0.75f});
    _fillArea->SetSize({0.0f, 0.0f});
    _fill = &_fillArea->AddChild<Image>("Fill");
    _fill->SetAnchors({0.0f, 0.0f}, {0.0f, 1.0f});
    _fill->SetPivot({0.0f, 0.5f});
    _fill->SetSize({0.0f, 0.0f});
    _fill->SetBlocksPointer(false);
    // The handle travels inside the track less half its width at each end.
    _handleArea = &AddChild<Node>("HandleSlideArea");
    _handleArea->Stretch({24.0f, 0.0f, 24.0f, 0.0f});
    _handle = &_handleArea->AddChild<Image>("Handle");
    _handle->SetAnchors({0.0f, 0.0f}, {0.0f, 1.0f});
    _handle->SetSize({48.0f, 0.0f});
    _handle->SetBlocksPointer(false);
    SetTargetGraphic(_handle);
    UpdateVisuals();
}

void Slider::SetRange(float min, float max) {
    _min = min;
    // A maximum below the minimum collapses the range to one value: (5, 2) becomes 5 to 5. The
    // clamp in Set needs min <= max.
    _max = std::max(min, max);
    // Fits the old value to the new range without raising ValueChanged.
    Set(_value, false);
}

void Slider::SetWholeNumbers(bool whole) {
    _wholeNumbers = whole;
    Set(_value, false);
}

float Slider::NormalizedValue() const {
    // An empty range gives 0 instead of dividing by zero.
    return _max > _min ? (_value - _min) / (_max - _min) : 0.0f;
}

void Slider::SetNormalizedValue(float normalized) {
    // With a range of 10 to 20, 0.25 gives 12.5, which Set rounds to 13 for whole numbers.
    SetValue(_min + std::clamp(normalized, 0.0f, 1.0f) * (_max - _min));
}

void Slider::SetValue(float value) {
    Set(value, true);
}

void Slider::SetValueWithoutNotify(float value) {
    Set(value, false);
}

void Slider::Set(float value, bool notify) {
    value = std::clamp(value, _min, _max);
    if (_wholeNumbers) {
        value = std::round(value);
    }
    // Compared after clamping and rounding, so dragging within one whole-number step raises no
    // event.
    const bool changed = value != _value;
    _value = value;
    UpdateVisuals();
    if (changed && notify) {
        ValueChanged.Invoke(_value);
    }
}

void Slider::UpdateVisuals() {
    const float t = NormalizedValue();
    _fill->SetAnchorMax({t, 1.0f});
    _fill->SetSize({0.0f, 0.0f});
    // Both horizontal anchors sit at the same point, so the handle keeps its width and only
    // travels; the fill stretches from the left edge to that point.
    _handle->SetAnchors({t, 0.0f}, {t, 1.0f});
}

void Slider::SetFromPointer(glm::vec2 canvasPoint) {
    const NodeGeometry area = _handleArea->Geometry();
    const glm::vec2 local = area.ToLocal(canvasPoint);
    // A slider no wider than the handle's margins has no track to measure, and a transform that
    // cannot be inverted may give a non-finite point; the value then stays.
    if (area.rect.width <= 0.0f || !std::isfinite(local.x)) {
        return;
    }
    // At the default width of 480 the area is 432 wide, so a point 108 from its left edge gives
    // 0.25. Points beyond the ends are clamped to 0 or 1.
    SetNormalizedValue((local.x - area.rect.x) / area.rect.width);
}

void Slider::OnPointerDown(const PointerEventData& event) {
    Selectable::OnPointerDown(event);
    if (Interactable()) {
        // The value jumps to the pressed point at once, without waiting for a drag.
        SetFromPointer(event.position);
    }
}

void Slider::OnBeginDrag(const PointerEventData& event) {
    if (Interactable()) {
        SetFromPointer(event.position);
    }
}

void Slider::OnDrag(const PointerEventData& event) {
    if (Interactable()) {
        SetFromPointer(event.position);
    }
}

// Nothing is left to finish, since each drag event has already stored its value.
void Slider::OnEndDrag(const PointerEventData&) {}

}  // namespace Whitmoor::Platform::Engine
