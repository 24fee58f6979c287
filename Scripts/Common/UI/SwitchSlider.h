#pragma once
// A slider used as an on/off switch: at 1 the handle lights up (MidnightBlue5) and the fill shows,
// at 0 the handle greys (Gray) and the fill hides; values in between change nothing.
// Main thread only.

#include <string>

#include "Platform/Engine/UI/Slider.h"

namespace Whitmoor::Scripts::Common::UI {

class SwitchSlider : public Platform::Engine::Slider {
public:
    explicit SwitchSlider(std::string name = {});

private:
    void Refresh(float value);
};

}  // namespace Whitmoor::Scripts::Common::UI
