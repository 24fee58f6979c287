/*
 * Keeps an on/off value in step with its check mark and with an optional group. Clicks go through
 * Submit to SetIsOn, and both public setters end in Set, which may refuse the change, tells the
 * group and raises the event. The toggle and its group hold plain pointers to each other, so
 * either one clears the other's when it goes.
 */
#include "Platform/Engine/UI/Toggle.h"

#include <algorithm>

#include "Platform/Engine/UI/ToggleGroup.h"

namespace Whitmoor::Platform::Engine {

Toggle::Toggle(std::string name, std::string label) : Selectable(std::move(name)) {
    SetSize({320.0f, 64.0f});
    _background = &AddChild<Image>("Background");
    _background->SetAnchors({0.0f, 0.5f}, {0.0f, 0.5f});
    _background->SetPivot({0.0f, 0.5f});
    _background->SetSize({56.0f, 56.0f});
    _background->SetBlocksPointer(false);
    _checkmark = &_background->AddChild<Image>("Checkmark");
    _checkmark->Stretch({10.0f, 10.0f, 10.0f, 10.0f});
    _checkmark->SetBlocksPointer(false);
    // Matches _isOn, which starts false. Set returns early on an unchanged value and would not
    // correct a mismatch.
    _checkmark->SetActive(false);
    SetTargetGraphic(_background);
    if (!label.empty()) {
        _label = &AddChild<Text>("Label", std::move(label));
        _label->Stretch({72.0f, 0.0f, 0.0f, 0.0f});
        _label->SetWrap(false);
    }
}

Toggle::~Toggle() {
    if (_group != nullptr) {
        _group->Unregister(*this);
    }
}

void Toggle::OnDestroy() {
    SetGroup(nullptr);
}

void Toggle::SetGroup(ToggleGroup* group) {
    if (group == _group) {
        return;
    }
    if (_group != nullptr) {
        _group->Unregister(*this);
    }
    _group = group;
    if (_group != nullptr) {
        _group->Register(*this);
        // A toggle that joins while on wins: the others go off and raise their events, while its
        // own value has not changed and raises none.
        if (_isOn) {
            _group->NotifyToggleOn(*this, true);
        }
    }
}

void Toggle::SetIsOn(bool on) {
    Set(on, true);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    Set(on, false);
}

void Toggle::Set(bool on, bool notify) {
    if (on == _isOn) {
        return;
    }
    // The last toggle on in a group that must keep one on stays on.
    if (!on && _group != nullptr && !_group->AllowSwitchOff() && _group->ActiveToggle() == this) {
        return;
    }
    _isOn = on;
    _checkmark->SetActive(on);
    if (on && _group != nullptr) {
        // The others go off before this toggle raises its own event, so its listeners find the
        // group already settled. The silent setter silences them too.
        _group->NotifyToggleOn(*this, notify);
    }
    if (notify) {
        ValueChanged.Invoke(_isOn);
    }
}

void Toggle::OnPointerClick(const PointerEventData&) {
    Submit();
}

void Toggle::Submit() {
    if (Interactable() && IsActiveInHierarchy()) {
        SetIsOn(!_isOn);
    }
}

}  // namespace Whitmoor::Platform::Engine
