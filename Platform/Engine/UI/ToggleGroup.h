#pragma once
// Keeps at most one of its toggles on, and with AllowSwitchOff false exactly one once any is
// (the group turns its first toggle on if none is when it starts). Main thread only.

#include <string>
#include <vector>

#include "Platform/Engine/Scene/Node.h"

namespace Whitmoor::Platform::Engine {

class Toggle;

class ToggleGroup : public Node {
public:
    explicit ToggleGroup(std::string name = {});
    ~ToggleGroup() override;

    bool AllowSwitchOff() const { return _allowSwitchOff; }
    void SetAllowSwitchOff(bool allow) { _allowSwitchOff = allow; }

    const std::vector<Toggle*>& Toggles() const { return _toggles; }
    // The first toggle that is on, or null.
    Toggle* ActiveToggle() const;
    bool AnyTogglesOn() const { return ActiveToggle() != nullptr; }
    // Turns every toggle off (allowed only when AllowSwitchOff).
    void SetAllTogglesOff();
    // When none is on and switching all off is not allowed, turns the first on.
    void EnsureValidState();

protected:
    void Start() override { EnsureValidState(); }
    void OnDestroy() override;

private:
    friend class Toggle;
    void Register(Toggle& toggle);
    void Unregister(Toggle& toggle);
    void NotifyToggleOn(Toggle& toggle, bool notify);

    bool _allowSwitchOff = false;
    std::vector<Toggle*> _toggles;
};

}  // namespace Whitmoor::Platform::Engine
