/*
 * Passes the button's visual state on to the texts below it. The constructor subscribes Apply to
 * StateChanged, and Collect gathers the texts that Apply then fades.
 */
#include "Scripts/Common/UI/ChildrenControllableButton.h"

#include <utility>

#include "Platform/Engine/UI/Text.h"

namespace Whitmoor::Scripts::Common::UI {

using Platform::Engine::SelectionState;

ChildrenControllableButton::ChildrenControllableButton(std::string name, std::string label)
    : Button(std::move(name), std::move(label)) {
    StateChanged.Subscribe([this](SelectionState state) { Apply(state); });
}

void ChildrenControllableButton::Start() {
    Button::Start();
    Collect();
}

void ChildrenControllableButton::Collect() {
    // Cleared first, because Collect can run twice: from an early Apply and again from Start.
    _texts.clear();
    for (auto* text : FindAllOfType<Platform::Engine::Text>()) {
        _texts.push_back(text->Weak());
    }
    _collected = true;
}

float ChildrenControllableButton::OpacityFor(SelectionState state, float current) {
    switch (state) {
        case SelectionState::Normal:
        case SelectionState::Highlighted:
            return 1.0f;
        case SelectionState::Pressed:
            return 0.8f;
        case SelectionState::Disabled:
            return 0.5f;
        case SelectionState::Selected:
            break;
    }
    // Selected, or an unknown state, keeps the opacity the text already has.
    return current;
}

void ChildrenControllableButton::Apply(SelectionState state) {
    // A state change can arrive before Start has gathered the texts.
    if (!_collected) {
        Collect();
    }
    for (const auto& weak : _texts) {
        // The pointers are weak, so texts destroyed since Collect are skipped.
        if (auto text = weak.lock()) {
            text->SetOpacity(OpacityFor(state, text->Opacity()));
        }
    }
}

}  // namespace Whitmoor::Scripts::Common::UI
