/*
 * Holds the toggles that joined, in joining order, and switches the others off when one comes on.
 * Toggle::SetGroup keeps the list and each toggle's _group pointer in step, and Toggle::Set calls
 * in here on a change.
 */
#include "Platform/Engine/UI/ToggleGroup.h"

#include <algorithm>

#include "Platform/Engine/UI/Toggle.h"

namespace Whitmoor::Platform::Engine {

ToggleGroup::ToggleGroup(std::string name) : Node(std::move(name)) {}

ToggleGroup::~ToggleGroup() {
    for (Toggle* toggle : _toggles) {
        // A toggle that outlives the group would otherwise call Unregister on freed memory.
        toggle->_group = nullptr;
    }
}

void ToggleGroup::OnDestroy() {
    for (Toggle* toggle : _toggles) {
        toggle->_group = nullptr;
    }
    _toggles.clear();
}

Toggle* ToggleGroup::ActiveToggle() const {
    for (Toggle* toggle : _toggles) {
        if (toggle->IsOn()) {
            return toggle;
        }
    }
    return nullptr;
}

void ToggleGroup::SetAllTogglesOff() {
    if (!_allowSwitchOff) {
        return;
    }
    // Listeners may join or leave toggles while this runs, so it walks a copy.
    for (Toggle* toggle : std::vector<Toggle*>(_toggles)) {
        toggle->SetIsOn(false);
    }
}

void ToggleGroup::EnsureValidState() {
    if (!_allowSwitchOff && !_toggles.empty() && ActiveToggle() == nullptr) {
        _toggles.front()->SetIsOn(true);
    }
}

void ToggleGroup::Register(Toggle& toggle) {
    if (std::find(_toggles.begin(), _toggles.end(), &toggle) == _toggles.end()) {
        _toggles.push_back(&toggle);
    }
}

void ToggleGroup::Unregister(Toggle& toggle) {
    std::erase(_toggles, &toggle);
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool notify) {
    for (Toggle* other : std::vector<Toggle*>(_toggles)) {
        if (other != &toggle && other->IsOn()) {
            // Written directly because Toggle::Set could refuse. With A before B in the list and B
            // just turned on, ActiveToggle still returns A, so A would count as the last one on
            // and stay on.
            other->_isOn = false;
            other->_checkmark->SetActive(false);
            if (notify) {
                other->ValueChanged.Invoke(false);
            }
        }
    }
}

}  // namespace Whitmoor::Platform::Engine
