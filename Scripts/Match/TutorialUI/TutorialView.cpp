/*
 * Creates the layer's children once and hands out references to them; what they show and when is
 * left to the caller. The tap button is added before the message boxes and the spotlight, and both
 * it and the whole layer start inactive, so neither takes presses until switched on.
 */
#include "Scripts/Match/TutorialUI/TutorialView.h"

#include <utility>

#include <fmt/format.h>

#include "Platform/Engine/Core/Color.h"
#include "Platform/Engine/UI/Button.h"
#include "Scripts/Common/WhitmoorException.h"
#include "Scripts/Match/TutorialUI/TutorialMessageView.h"
#include "Scripts/Match/TutorialUI/TutorialSpotlightView.h"

namespace Whitmoor::Scripts::Match::TutorialUI {

namespace Engine = Platform::Engine;
using Tutorial::MessagePositionType;

namespace {

// Measures from the parent's lower left corner to the box's centre: with y at 850, a box 210 high
// covers 745 to 955.
TutorialMessageView& AddMessageView(Engine::Node& parent, const std::string& name, float y) {
    auto& view = parent.AddChild<TutorialMessageView>(name);
    view.SetAnchor({0.0f, 0.0f});
    view.SetPivot({0.5f, 0.5f});
    view.SetPosition({TutorialView::MessageCenterX, y});
    return view;
}

}  // namespace

TutorialView::TutorialView(std::string name) : Node(std::move(name)) {
    Stretch();
    _tapButton = &AddChild<Engine::Button>("TapButton");
    _tapButton->Stretch();
    // Transparent but still a button, so while active it takes presses without hiding the match
    // below.
    _tapButton->Background().SetColor(Engine::Color::Clear());
    _tapButton->SetActive(false);
    _topMessageView = &AddMessageView(*this, "TopMessageView", TopMessageY);
    _middleMessageView = &AddMessageView(*this, "MiddleMessageView", MiddleMessageY);
    _bottomMessageView = &AddMessageView(*this, "BottomMessageView", BottomMessageY);
    _spotlightView = &AddChild<TutorialSpotlightView>("SpotlightView");
    SetActive(false);
}

TutorialMessageView& TutorialView::MessageView(MessagePositionType position) {
    switch (position) {
        case MessagePositionType::Top:
            return *_topMessageView;
        case MessagePositionType::Middle:
            return *_middleMessageView;
        case MessagePositionType::Bottom:
            return *_bottomMessageView;
    }
    // Reached by a value that no case names. Without a default label, a compiler can warn when an
    // enumerator is left out.
    throw Scripts::Common::WhitmoorException(
        fmt::format("Invalid MessagePositionType: {0}", static_cast<int>(position)));
}

}  // namespace Whitmoor::Scripts::Match::TutorialUI
