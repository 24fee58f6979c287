/*
 * Recolours the handle and switches the fill on or off as the slider's value changes.
 */
#include "Scripts/Common/UI/SwitchSlider.h"

#include <utility>

#include "Scripts/Common/Shell/WhitmoorColors.h"

namespace Whitmoor::Scripts::Common::UI {

SwitchSlider::SwitchSlider(std::string name) : Slider(std::move(name)) {
    ValueChanged.Subscribe([this](float value) { Refresh(value); });
}

void SwitchSlider::Refresh(float value) {
    // The cast drops the fraction: 0.9 becomes 0 and 1.5 becomes 1. A whole part other than 0 or 1
    // leaves the look as it was.
    const int whole = static_cast<int>(value);
    if (whole == 1) {
        Handle().SetColor(Shell::WhitmoorColors::MidnightBlue5());
        Fill().SetActive(true);
    } else if (whole == 0) {
        Handle().SetColor(Shell::WhitmoorColors::Gray());
        Fill().SetActive(false);
    }
}

}  // namespace Whitmoor::Scripts::Common::UI
