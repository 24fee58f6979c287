/*
 * Lays an icon over a background image and tints only the background by player order.
 */
#include "Scripts/Common/UI/PlayerIconView.h"

#include <utility>

#include "Scripts/Common/Shell/WhitmoorColors.h"

namespace Whitmoor::Scripts::Common::UI {

PlayerIconView::PlayerIconView(std::string name) : Node(std::move(name)) {
    _background = &AddChild<Platform::Engine::Image>("Background");
    _background->Stretch();
    _icon = &AddChild<Platform::Engine::Image>("Icon");
    // The inset of 10 on each side leaves a rim of the coloured background visible around the
    // icon.
    _icon->Stretch({10, 10, 10, 10});
    _icon->SetPreserveAspect(true);
}

void PlayerIconView::SetColor(int order) {
    _background->SetColor(Shell::WhitmoorColors::GetPlayerColor(order));
}

}  // namespace Whitmoor::Scripts::Common::UI
