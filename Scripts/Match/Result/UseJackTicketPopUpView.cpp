/*
 * Builds a pop-up with two choices and turns each press into an event. Neither the buttons nor the
 * background close it themselves: the subscriber reacts and calls Hide. Show and Hide set the
 * shown flag before they start the base view's fade. Texts and rounded corners are set in Awake,
 * once the node is in a scene.
 */
#include "Scripts/Match/Result/UseJackTicketPopUpView.h"

#include <utility>

#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/Text.h"
#include "Scripts/Common/Shell/WhitmoorColors.h"
#include "Scripts/Match/Result/ResultStyle.h"
#include "Scripts/Match/UI/FittedText.h"
#include "Scripts/Match/UI/MatchUIStyle.h"

namespace Whitmoor::Scripts::Match::Result {

namespace Engine = Platform::Engine;
using Scripts::Common::Shell::WhitmoorColors;

UseJackTicketPopUpView::UseJackTicketPopUpView(std::string name) : FadeBaseView(std::move(name)) {
    Stretch();
    // Added before the panel, so the panel lies over it and only presses around the panel count as
    // background presses.
    _backgroundButton = &AddChild<Engine::Button>("BackgroundButton");
    _backgroundButton->Stretch();
    _backgroundButton->Background().SetColor(WhitmoorColors::MidnightBlue0().WithAlpha(0.6f));
    _backgroundButton->Own(_backgroundButton->Clicked.Subscribe([this] { BackgroundClicked.Invoke(); }));

    _panel = &AddChild<Engine::Image>("Panel");
    UI::Style::PlaceCentered(*_panel, {0.0f, 0.0f}, {900.0f, 460.0f});
    _panel->SetColor(WhitmoorColors::MidnightBlue7());

    auto& title = _panel->AddChild<UI::FittedText>("Title", 46.0f, 24.0f);
    UI::Style::Place(title, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -30.0f}, {820.0f, 70.0f});
    UI::Style::Centered(title, 46.0f, true);
    title.SetWrap(false);
    title.SetColor(WhitmoorColors::TwilightOrange3());
    _title = &title;

    auto& body = _panel->AddChild<UI::FittedText>("Body", 32.0f, 20.0f);
    // The title takes 30 to 100 units below the panel's top, so the wrapped body starts at 110 and
    // ends at 270. The buttons' top edge is at 334 (460 - 36 - 90), which leaves 64 free below the
    // text.
    UI::Style::Place(body, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -110.0f}, {820.0f, 160.0f});
    UI::Style::Centered(body, 32.0f, false);
    body.SetWrap(true);
    body.SetColor(WhitmoorColors::MidnightBlue9());
    _body = &body;

    _notUseButton = &ResultStyle::AddButton(*_panel, "NotUseButton", {0.0f, 0.0f}, {360.0f, 90.0f}, 32.0f,
                                            WhitmoorColors::MidnightBlue5(), Engine::Color::White());
    // The two buttons are 360 wide with centres 200 left and right of the middle, so a gap of 40
    // stays between them. A wider button needs a larger offset here and in the other placement.
    UI::Style::Place(*_notUseButton, {0.5f, 0.0f}, {0.5f, 0.0f}, {-200.0f, 36.0f}, {360.0f, 90.0f});
    _notUseButton->Own(_notUseButton->Clicked.Subscribe([this] { NotUseClicked.Invoke(); }));
    _useButton = &ResultStyle::AddButton(*_panel, "UseButton", {0.0f, 0.0f}, {360.0f, 90.0f}, 32.0f,
                                         WhitmoorColors::TwilightOrange3(), WhitmoorColors::MidnightBlue0());
    UI::Style::Place(*_useButton, {0.5f, 0.0f}, {0.5f, 0.0f}, {200.0f, 36.0f}, {360.0f, 90.0f});
    _useButton->Own(_useButton->Clicked.Subscribe([this] { UseClicked.Invoke(); }));
}

void UseJackTicketPopUpView::Awake() {
    ResultStyle::Round(*_panel, 30.0f);
    ResultStyle::Round(_useButton->Background(), 24.0f);
    ResultStyle::Round(_notUseButton->Background(), 24.0f);
    _title->SetText(UI::Style::Term("Whitmoor/TitleHomeUseJackTicketTitle"));
    _body->SetText(UI::Style::Term("Whitmoor/TitleHomeUseJackTicketBody"));
    if (auto* label = _useButton->Label()) {
        label->SetText(UI::Style::Term("Whitmoor/TitleHomeUseJackTicketUseButton"));
    }
    if (auto* label = _notUseButton->Label()) {
        label->SetText(UI::Style::Term("Whitmoor/TitleHomeUseJackTicketNotUseButton"));
    }
}

std::shared_ptr<Platform::Tween::Sequence> UseJackTicketPopUpView::Show() {
    // IsShown is true from the start of the fade-in, not from its end.
    _shown = true;
    return FadeBaseView::Show();
}

std::shared_ptr<Platform::Tween::Sequence> UseJackTicketPopUpView::Hide() {
    // Cleared before the fade-out, so IsShown is already false while the panel is still fading.
    _shown = false;
    return FadeBaseView::Hide();
}

}  // namespace Whitmoor::Scripts::Match::Result
