/*
 * The button builds its background and optional label as stretched children, and sends pointer
 * clicks through Submit so that both ways of pressing share one check.
 */
#include "Platform/Engine/UI/Button.h"

namespace Whitmoor::Platform::Engine {

Button::Button(std::string name, std::string label) : Selectable(std::move(name)) {
    SetSize({320.0f, 96.0f});
    _background = &AddChild<Image>("Background");
    _background->Stretch();
    _background->SetBlocksPointer(false);
    SetTargetGraphic(_background);
    if (!label.empty()) {
        _label = &AddChild<Text>("Label", std::move(label));
        _label->Stretch({16.0f, 4.0f, 16.0f, 4.0f});
        _label->SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
        _label->SetWrap(false);
    }
}

void Button::OnPointerClick(const PointerEventData&) {
    Submit();
}

void Button::Submit() {
    // Tested at the moment of the press, so a disabled or hidden button raises nothing.
    if (Interactable() && IsActiveInHierarchy()) {
        Clicked.Invoke();
    }
}

}  // namespace Whitmoor::Platform::Engine
