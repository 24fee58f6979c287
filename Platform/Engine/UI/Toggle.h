#pragma once
// An on/off switch: a background, a check mark shown while on, an optional label. In a toggle
// group, turning one on turns the others off, and a group that allows no "all off" keeps the last
// one on when it is pressed again. Main thread only.

#include <string>

#include "Platform/Engine/Core/Event.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/Selectable.h"
#include "Platform/Engine/UI/Text.h"

namespace Whitmoor::Platform::Engine {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
public:
    explicit Toggle(std::string name = {}, std::string label = {});
    ~Toggle() override;

    bool IsOn() const { return _isOn; }
    // Raises ValueChanged when the value changes.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    // Null leaves the group.
    void SetGroup(ToggleGroup* group);
    ToggleGroup* Group() const { return _group; }

    Image& Background() { return *_background; }
    Image& Checkmark() { return *_checkmark; }
    Text* Label() { return _label; }

    Event<bool> ValueChanged;
    auto OnValueChangedAsObservable() { return ValueChanged.AsObservable(); }

    void OnPointerClick(const PointerEventData& event) override;
    void Submit() override;

protected:
    void OnDestroy() override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);

    bool _isOn = false;
    ToggleGroup* _group = nullptr;
    Image* _background;
    Image* _checkmark;
    Text* _label = nullptr;
};

}  // namespace Whitmoor::Platform::Engine
