#pragma once
// A button whose texts follow its state: it gathers the texts among its descendants before its
// first frame, and on each change of visual state sets their opacity (normal or highlighted 1,
// pressed 0.8, disabled 0.5; selected leaves them). Main thread only.

#include <string>
#include <vector>

#include "Platform/Engine/UI/Button.h"

namespace Whitmoor::Scripts::Common::UI {

class ChildrenControllableButton : public Platform::Engine::Button {
public:
    explicit ChildrenControllableButton(std::string name = {}, std::string label = {});

    static float OpacityFor(Platform::Engine::SelectionState state, float current);

protected:
    void Start() override;

private:
    void Collect();
    void Apply(Platform::Engine::SelectionState state);

    std::vector<std::weak_ptr<Platform::Engine::Node>> _texts;
    bool _collected = false;
};

}  // namespace Whitmoor::Scripts::Common::UI
