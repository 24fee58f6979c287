/*
 * Puts a vote button over a player's token, with a row of icons above it for the votes that player
 * has received. SetPlayer decides whose id a click reports and which colour the border takes.
 * Interactivity can be changed with a fade or at once, and both ways pair the opacity with the
 * button's flag. Icons gather through SetVoter until RemoveAllVoter empties the row, and the
 * animated methods return sequences that start by themselves unless placed.
 */
#include "Scripts/Match/UI/VoteView.h"

#include <utility>

#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/Text.h"
#include "Platform/Engine/UI/Tweens.h"
#include "Scripts/Common/Shell/WhitmoorColors.h"
#include "Scripts/Match/UI/FittedText.h"
#include "Scripts/Match/UI/MatchUIStyle.h"
#include "Scripts/Match/UI/ViewSequence.h"

namespace Whitmoor::Scripts::Match::UI {

namespace Engine = Platform::Engine;
namespace Tweens = Platform::Engine::Tweens;
using Common::Shell::WhitmoorColors;
using Platform::Tween::Ease;

namespace {
constexpr glm::vec2 ButtonSize{150.0f, 62.0f};
constexpr float VoterSize = 30.0f;
constexpr float VoterSpacing = 38.0f;
}  // namespace

VoteView::VoteView(std::string name) : Node(std::move(name)) {
    // The pivot is the button's bottom centre, which sits on the token's anchor.
    SetPivot({0.5f, 0.0f});
    // The height covers the button and the row above it: 62 + 30 + 10 = 102.
    SetSize({ButtonSize.x, ButtonSize.y + VoterSize + 10.0f});

    _button = &AddChild<Engine::Button>("VoteButton");
    Style::Place(*_button, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 0.0f}, ButtonSize);
    _button->Background().SetColor(WhitmoorColors::MidnightBlue7());
    auto& border = _button->AddChild<Engine::Image>("Border");
    // Negative insets push the border 3 units beyond the button on each side, making it 156 by 68
    // around a button of 150 by 62.
    border.Stretch({-3, -3, -3, -3});
    border.SetColor(WhitmoorColors::MidnightBlue9());
    border.SetBlocksPointer(false);
    // Moved to the front of the child order so that the label, added later, is drawn over it.
    border.SetAsFirstSibling();
    auto& label = _button->AddChild<FittedText>("Label", 32.0f, 16.0f);
    label.Stretch({10, 4, 10, 4});
    Style::Centered(label, 32.0f, true);
    label.SetWrap(false);
    label.SetColor(WhitmoorColors::MidnightBlue9());
    // The id is read at the moment of the click, so a later SetPlayer needs no new subscription.
    // The button owns the subscription, which keeps the captured view pointer from being used
    // after the button is gone.
    _button->Own(_button->Clicked.Subscribe([this] {
        if (_button->Interactable()) {
            Clicked.Invoke(_player.PlayerId);
        }
    }));

    // Provisional votes stack up above the button, centred.
    _voterRow = &AddChild<Engine::Node>("Voters");
    // The row starts 6 units above the button, at 62 + 6 = 68, and is six spacings wide, 228
    // units. Icons are placed from its centre, so the width does not limit how many are added.
    Style::Place(*_voterRow, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, ButtonSize.y + 6.0f},
                 {VoterSpacing * 6.0f, VoterSize});
    // The button starts dimmed and unclickable, so a view must be enabled explicitly before it can
    // report a vote.
    SetInteractableImmediate(false);
}

void VoteView::Awake() {
    _button->Background().SetSprite(Style::Rounded(*this, 18.0f));
    _button->Background().SetType(Engine::ImageType::Sliced);
    if (auto* border = _button->FindAs<Engine::Image>("Border")) {
        // The border's corner value is the button's 18 plus the 3 units by which it sticks out.
        border->SetSprite(Style::Rounded(*this, 21.0f));
        border->SetType(Engine::ImageType::Sliced);
    }
    if (auto* label = _button->FindAs<Engine::Text>("Label")) {
        label->SetText(Style::Term("Whitmoor/MatchVoteButton"));
    }
}

void VoteView::SetPlayer(const Entities::MatchPlayerEntity& player) {
    _player = player;
    if (auto* border = _button->FindAs<Engine::Image>("Border")) {
        border->SetColor(WhitmoorColors::GetPlayerColor(player.Order));
    }
}

std::shared_ptr<Platform::Tween::Sequence> VoteView::SetInteractable(bool interactable) {
    auto sequence = ViewSequence::CreateReturned(*this);
    sequence->Append(Tweens::Fade(*_button, interactable ? 1.0f : UnusableOpacity, FadeDuration));
    // The flag follows the fade, so IsInteractable reports the old value until the sequence gets
    // here.
    sequence->AppendCallback([this, interactable] { _button->SetInteractable(interactable); });
    return sequence;
}

void VoteView::SetInteractableImmediate(bool interactable) {
    _button->SetOpacity(interactable ? 1.0f : UnusableOpacity);
    _button->SetInteractable(interactable);
}

bool VoteView::IsInteractable() const {
    return _button->Interactable();
}

// Each call adds an icon, even for a voter already in the row. The icon and the new layout take
// effect at once; only the scaling waits for the returned sequence.
std::shared_ptr<Platform::Tween::Sequence> VoteView::SetVoter(const Entities::MatchPlayerEntity& voter,
                                                              bool animate) {
    auto& icon = Style::AddVoterIcon(*_voterRow, voter.Order, VoterSize);
    _voters.push_back(&icon);
    // Keep the row centred over the button as it grows.
    const float first = -VoterSpacing * static_cast<float>(_voters.size() - 1) / 2.0f;
    for (std::size_t i = 0; i < _voters.size(); ++i) {
        _voters[i]->SetAnchor({0.5f, 0.5f});
        _voters[i]->SetPosition({first + VoterSpacing * static_cast<float>(i), 0.0f});
    }

    auto sequence = ViewSequence::CreateReturned(*this);
    if (!animate) {
        icon.SetScale(1.0f);
        // The empty sequence lets callers chain the result the same way whether or not it is
        // animated.
        return sequence;
    }
    // Hidden immediately rather than in a step, so a queued vote does not show its icon at full
    // size before its turn. It then swells to 1.5 and settles at 1.
    icon.SetScale(0.0f);
    sequence->Append(Tweens::Scale(icon, 1.5f, VoteScaleDuration)->SetEase(Ease::InOutQuart));
    sequence->Append(Tweens::Scale(icon, 1.0f, VoteScaleDuration)->SetEase(Ease::InOutQuart));
    return sequence;
}

void VoteView::RemoveAllVoter() {
    for (auto* voter : _voters) {
        voter->DestroyImmediate();
    }
    // The list holds plain pointers to the destroyed icons, and the next SetVoter would move them
    // if they stayed. Clearing also makes the layout start again from a single centred icon.
    _voters.clear();
}

void VoteView::SetPosition(glm::vec2 canvasPoint) {
    // Set as a world position, so the point is not taken relative to the parent. Because of the
    // pivot, the button's bottom centre lands on it and the voter row extends upwards.
    SetWorldPosition(canvasPoint);
}

}  // namespace Whitmoor::Scripts::Match::UI
