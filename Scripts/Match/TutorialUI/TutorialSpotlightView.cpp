/*
 * Draws a bubble and an arrow whose tip is the view's own pivot, so moving the view to a point
 * puts the tip on it. SetTarget does the whole layout for a direction: size, pivot and the places
 * of both parts. The bob moves only the marker node that holds them, which leaves the view's
 * position free to follow the target. Show starts the bob if none is running, and the end of
 * Hide's fade stops it.
 */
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
    // A square turned on its corner, half of it showing beside the bubble.
    arrow.SetPivot({0.5f, 0.5f});
    arrow.SetSize({ArrowSize, ArrowSize});
    arrow.SetRotationZ(45.0f);
    arrow.SetColor(WhitmoorColors::TwilightOrange3());
    arrow.SetBlocksPointer(false);

    auto& bubble = _marker->AddChild<Engine::Image>("Bubble");
    bubble.SetSize({Width, BubbleHeight});
    bubble.SetColor(WhitmoorColors::TwilightOrange3());
    bubble.SetBlocksPointer(false);

    auto& text = bubble.AddChild<UI::FittedText>("MessageText", 38.0f, 20.0f);
    text.Stretch({18, 8, 18, 8});
    Style::Centered(text, 38.0f, true);
    text.SetWrap(false);
    text.SetColor(WhitmoorColors::MidnightBlue0());
    text.SetBlocksPointer(false);
    _messageText = &text;
    _arrow = &arrow;
    _bubble = &bubble;
    // Gives the arrow and bubble their first layout, so it must come after both pointers are set.
    SetTarget({0.0f, 0.0f});
}

void TutorialSpotlightView::Awake() {
    // Only the bubble is rounded; the arrow stays a plain square, since its corner serves as the
    // tip.
    if (auto* bubble = FindAs<Engine::Image>("Bubble")) {
        bubble->SetSprite(Style::Rounded(*this, 26.0f));
        bubble->SetType(Engine::ImageType::Sliced);
    }
}

void TutorialSpotlightView::SetText(const std::string& text) {
    _messageText->SetText(text);
}

void TutorialSpotlightView::SetTarget(glm::vec2 canvasPoint, Pointing pointing) {
    _target = canvasPoint;
    if (pointing != _pointing && _bob) {
        // The bob runs along the arrow: start it anew on the other axis.
        _bob->Kill();
        _bob.reset();
        _marker->SetPosition({0.0f, 0.0f});
        if (IsActiveSelf()) {
            StartBob();
        }
    }
    _pointing = pointing;
    const bool sideways = pointing == Pointing::Left || pointing == Pointing::Right;
    // The tip is the view's pivot, on the edge the arrow points to; the bubble fills the far edge.
    glm::vec2 tip{0.5f, 0.0f};
    // Half the diagonal of the turned square is about 0.7 of its side: with a side of 44 the
    // centre sits 30.8 in from the tip, which brings the corner onto the target. These starting
    // values are the ones for Down.
    glm::vec2 arrowOffset{0.0f, ArrowSize * 0.7f};
    switch (pointing) {
        case Pointing::Down:
            break;
        case Pointing::Up:
            tip = {0.5f, 1.0f};
            arrowOffset = {0.0f, -ArrowSize * 0.7f};
            break;
        case Pointing::Left:
            tip = {0.0f, 0.5f};
            arrowOffset = {ArrowSize * 0.7f, 0.0f};
            break;
        case Pointing::Right:
            tip = {1.0f, 0.5f};
            arrowOffset = {-ArrowSize * 0.7f, 0.0f};
            break;
    }
    // The 34 units left for the arrow (130 - 96) lie along its axis: 340 by 130 when it points up
    // or down, 374 by 96 when it points sideways.
    SetSize(sideways ? glm::vec2{Width + (Height - BubbleHeight), BubbleHeight} : glm::vec2{Width, Height});
    SetPivot(tip);
    // The edge opposite the tip: for Down the tip is {0.5, 0} and this is {0.5, 1}; for Left they
    // are {0, 0.5} and {1, 0.5}. Used as both anchor and pivot, it holds the bubble flush with
    // that edge and leaves the arrow's room on the tip's side.
    const glm::vec2 far{sideways ? 1.0f - tip.x : 0.5f, sideways ? 0.5f : 1.0f - tip.y};
    _arrow->SetAnchor(tip);
    _arrow->SetPosition(arrowOffset);
    _bubble->SetAnchor(far);
    _bubble->SetPivot(far);
    _bubble->SetPosition({0.0f, 0.0f});
    // Comes after the new size and pivot, because the position applies to the pivot and a later
    // change of either could move the tip off the target.
    SetWorldPosition(canvasPoint);
}

void TutorialSpotlightView::StartBob() {
    // Clears any offset left by an earlier bob, so the loop starts from rest.
    _marker->SetPosition({0.0f, 0.0f});
    _bob = NewSequence();
    // Away from the target and back, along the arrow.
    const bool sideways = _pointing == Pointing::Left || _pointing == Pointing::Right;
    // For Down the bubble lies above the tip and for Left to its right, so moving away from the
    // target is positive; for Up and Right it is negative. A round goes from 0 to 14 or -14 and
    // back, 0.6 each way.
    const bool positive = _pointing == Pointing::Down || _pointing == Pointing::Left;
    const float away = positive ? BobHeight : -BobHeight;
    if (sideways) {
        _bob->Append(Engine::Tweens::MoveX(*_marker, away, BobDuration)->SetEase(Ease::InOutSine));
        _bob->Append(Engine::Tweens::MoveX(*_marker, 0.0f, BobDuration)->SetEase(Ease::InOutSine));
    } else {
        _bob->Append(Engine::Tweens::MoveY(*_marker, away, BobDuration)->SetEase(Ease::InOutSine));
        _bob->Append(Engine::Tweens::MoveY(*_marker, 0.0f, BobDuration)->SetEase(Ease::InOutSine));
    }
    _bob->SetLoops(Platform::Tween::Sequence::Forever);
    _bob->Play();
}

std::shared_ptr<Platform::Tween::Sequence> TutorialSpotlightView::Show() {
    // Keeps a bob that is still running, so a second Show neither restarts it nor sets two loops
    // on one marker.
    if (!_bob || !_bob->IsActive()) {
        StartBob();
    }
    return FadeBaseView::Show();
}

std::shared_ptr<Platform::Tween::Sequence> TutorialSpotlightView::Hide() {
    auto sequence = FadeBaseView::Hide();
    // Added to the end of the fade, so the marker keeps moving while it can still be seen. The
    // callback uses this view, which must still exist when it runs.
    sequence->AppendCallback([this] {
        if (_bob) {
            _bob->Kill();
            _bob.reset();
        }
    });
    return sequence;
}

}  // namespace Whitmoor::Scripts::Match::TutorialUI
