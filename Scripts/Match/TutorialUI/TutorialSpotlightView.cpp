#include "Scripts/Match/TutorialUI/TutorialSpotlightView.h"

#include <utility>

#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/Text.h"
#include "Platform/Engine/UI/Tweens.h"
#include "Scripts/Common/Shell/WhitmoorColors.h"
#include "Scripts/Match/UI/FittedText.h"
#include "Scripts/Match/UI/MatchUIStyle.h"

namespace Whitmoor::Scripts::Match::TutorialUI {

namespace Engine = Platform::Engine;
namespace Style = UI::Style;
using Platform::Tween::Ease;
using Scripts::Common::Shell::WhitmoorColors;

namespace {
constexpr float ArrowSize = 44.0f;
constexpr float BubbleHeight = 96.0f;
}  // namespace

TutorialSpotlightView::TutorialSpotlightView(std::string name) : FadeBaseView(std::move(name)) {
    // Placed by its bottom centre, the arrow's tip.
    SetAnchor({0.0f, 0.0f});
    SetPivot({0.5f, 0.0f});
    SetSize({Width, Height});
    _marker = &AddChild<Engine::Node>("Marker");
    _marker->Stretch();

    auto& arrow = _marker->AddChild<Engine::Image>("Arrow");
    // A square turned on its corner, half of it showing under the bubble.
    Style::Place(arrow, {0.5f, 0.0f}, {0.5f, 0.5f}, {0.0f, ArrowSize * 0.7f}, {ArrowSize, ArrowSize});
    arrow.SetRotationZ(45.0f);
    arrow.SetColor(WhitmoorColors::TwilightOrange3());
    arrow.SetBlocksPointer(false);

    auto& bubble = _marker->AddChild<Engine::Image>("Bubble");
    Style::Place(bubble, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, 0.0f}, {Width, BubbleHeight});
    bubble.SetColor(WhitmoorColors::TwilightOrange3());
    bubble.SetBlocksPointer(false);

    auto& text = bubble.AddChild<UI::FittedText>("MessageText", 38.0f, 20.0f);
    text.Stretch({18, 8, 18, 8});
    Style::Centered(text, 38.0f, true);
    text.SetWrap(false);
    text.SetColor(WhitmoorColors::MidnightBlue0());
    text.SetBlocksPointer(false);
    _messageText = &text;
}

void TutorialSpotlightView::Awake() {
    if (auto* bubble = FindAs<Engine::Image>("Bubble")) {
        bubble->SetSprite(Style::Rounded(*this, 26.0f));
        bubble->SetType(Engine::ImageType::Sliced);
    }
}

void TutorialSpotlightView::SetText(const std::string& text) {
    _messageText->SetText(text);
}

void TutorialSpotlightView::SetTarget(glm::vec2 canvasPoint) {
    _target = canvasPoint;
    SetWorldPosition(canvasPoint);
}

std::shared_ptr<Platform::Tween::Sequence> TutorialSpotlightView::Show() {
    if (!_bob || !_bob->IsActive()) {
        _marker->SetPosition({0.0f, 0.0f});
        _bob = NewSequence();
        _bob->Append(Engine::Tweens::MoveY(*_marker, BobHeight, BobDuration)->SetEase(Ease::InOutSine));
        _bob->Append(Engine::Tweens::MoveY(*_marker, 0.0f, BobDuration)->SetEase(Ease::InOutSine));
        _bob->SetLoops(Platform::Tween::Sequence::Forever);
        _bob->Play();
    }
    return FadeBaseView::Show();
}

std::shared_ptr<Platform::Tween::Sequence> TutorialSpotlightView::Hide() {
    auto sequence = FadeBaseView::Hide();
    sequence->AppendCallback([this] {
        if (_bob) {
            _bob->Kill();
            _bob.reset();
        }
    });
    return sequence;
}

}  // namespace Whitmoor::Scripts::Match::TutorialUI
