/*
 * Builds the box from two stretched images, one showing as a thin frame round the other, with a
 * message label and a smaller hint label over them. The constructor makes the nodes and sets their
 * places, sizes and colours; Awake then adds the rounded sprites and the hint's words. After that,
 * the text and visibility calls reach the two labels through pointers kept by the constructor.
 */
#include "Scripts/Match/TutorialUI/TutorialMessageView.h"

#include <utility>

#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/Text.h"
#include "Scripts/Common/Shell/WhitmoorColors.h"
#include "Scripts/Match/UI/FittedText.h"
#include "Scripts/Match/UI/MatchUIStyle.h"

namespace Whitmoor::Scripts::Match::TutorialUI {

namespace Engine = Platform::Engine;
namespace Style = UI::Style;
using Scripts::Common::Shell::WhitmoorColors;

TutorialMessageView::TutorialMessageView(std::string name) : FadeBaseView(std::move(name)) {
    SetSize({Width, Height});
    auto& border = AddChild<Engine::Image>("Border");
    border.Stretch();
    border.SetColor(WhitmoorColors::TwilightOrange3());
    border.SetBlocksPointer(false);
    auto& panel = AddChild<Engine::Image>("Panel");
    // Inset by 5 on each side, which leaves that much of the border image in view as the frame.
    panel.Stretch({5, 5, 5, 5});
    panel.SetColor(WhitmoorColors::MidnightBlue7());
    panel.SetBlocksPointer(false);

    auto& message = AddChild<UI::FittedText>("MessageText", 40.0f, 22.0f);
    message.Stretch({44, 52, 44, 26});
    message.SetFontSize(40.0f);
    message.SetAlignment(Engine::HorizontalAlign::Left, Engine::VerticalAlign::Middle);
    message.SetWrap(true);
    message.SetLineSpacing(1.1f);
    message.SetColor(WhitmoorColors::MidnightBlue9());
    message.SetBlocksPointer(false);
    _messageText = &message;

    auto& tap = AddChild<UI::FittedText>("TapText", 28.0f, 18.0f);
    Style::Place(tap, {1.0f, 0.0f}, {1.0f, 0.0f}, {-30.0f, 12.0f}, {420.0f, 40.0f});
    tap.SetFontSize(28.0f);
    tap.SetBold(true);
    tap.SetAlignment(Engine::HorizontalAlign::Right, Engine::VerticalAlign::Middle);
    tap.SetWrap(false);
    tap.SetColor(WhitmoorColors::TwilightOrange3());
    tap.SetBlocksPointer(false);
    _tapText = &tap;
}

void TutorialMessageView::Awake() {
    if (auto* border = FindAs<Engine::Image>("Border")) {
        // The border's radius is larger than the panel's (28 against 24) because it runs 5 further
        // out; equal radii would make the frame uneven at the corners.
        border->SetSprite(Style::Rounded(*this, 28.0f));
        border->SetType(Engine::ImageType::Sliced);
    }
    if (auto* panel = FindAs<Engine::Image>("Panel")) {
        panel->SetSprite(Style::Rounded(*this, 24.0f));
        panel->SetType(Engine::ImageType::Sliced);
    }
    _tapText->SetText(Style::Term(TapTerm));
}

void TutorialMessageView::SetText(const std::string& text) {
    _messageText->SetText(text);
    // The hint follows the language too, which may have changed since the view woke.
    _tapText->SetText(Style::Term(TapTerm));
}

void TutorialMessageView::SetTapTextVisible(bool isVisible) {
    // Switches the hint alone. The message does not move, since both labels are placed against the
    // view and not against each other.
    _tapText->SetActive(isVisible);
}

}  // namespace Whitmoor::Scripts::Match::TutorialUI
