/*
 * Builds the reveal of one player: a dimmed screen, a name panel in the player's colour, then the
 * identity card. The constructor lays out the resting state, and ShowIdentity chains the steps
 * into one sequence whose first callback resets the panel to its starting pose, so the view can be
 * used again for another player. The card supplies its own part of the sequence.
 */
#include "Scripts/Match/UI/UnveilIdentityView.h"

#include <utility>

#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/Text.h"
#include "Platform/Engine/UI/Tweens.h"
#include "Scripts/Common/Shell/WhitmoorColors.h"
#include "Scripts/Match/UI/FittedText.h"
#include "Scripts/Match/UI/IdentityCardView.h"
#include "Scripts/Match/UI/MatchUIStyle.h"

namespace Whitmoor::Scripts::Match::UI {

namespace Engine = Platform::Engine;
namespace Tweens = Platform::Engine::Tweens;
using Common::Shell::WhitmoorColors;
using Platform::Tween::Ease;

UnveilIdentityView::UnveilIdentityView(std::string name) : FadeBaseView(std::move(name)) {
    Stretch();
    auto& dim = AddChild<Engine::Image>("Dim");
    dim.Stretch();
    dim.SetColor(WhitmoorColors::MidnightBlue0().WithAlpha(0.6f));
    dim.SetBlocksPointer(false);

    // The panel's resting place; the panel itself starts lower and larger.
    auto& holder = AddChild<Engine::Node>("PanelHolder");
    Style::PlaceCentered(holder, {0.0f, 330.0f}, {640.0f, 112.0f});
    // The panel moves inside the holder, so its local position 0 is the resting place and the
    // holder alone decides where that is on screen.
    _playerPanel = &holder.AddChild<Engine::Node>("PlayerPanel");
    _playerPanel->Stretch();
    _panelBackground = &_playerPanel->AddChild<Engine::Image>("Background");
    _panelBackground->Stretch();
    _panelBackground->SetBlocksPointer(false);
    auto& inner = _playerPanel->AddChild<Engine::Image>("Inner");
    inner.Stretch({6, 6, 6, 6});
    inner.SetColor(WhitmoorColors::MidnightBlue0().WithAlpha(0.9f));
    inner.SetBlocksPointer(false);
    // The trailing underscore avoids a clash with the constructor's parameter, which a local
    // called name would redeclare.
    auto& name_ = _playerPanel->AddChild<FittedText>("PlayerName", 56.0f, 24.0f);
    name_.Stretch({30, 8, 30, 8});
    Style::Centered(name_, 56.0f, true);
    name_.SetWrap(false);
    name_.SetColor(Engine::Color::White());
    _nameText = &name_;

    _card = &AddChild<IdentityCardView>("IdentityCard");
    _card->SetAnchor({0.5f, 0.5f});
    _card->SetPosition({0.0f, -90.0f});
}

void UnveilIdentityView::Awake() {
    _panelBackground->SetSprite(Style::Rounded(*this, 30.0f));
    _panelBackground->SetType(Engine::ImageType::Sliced);
    if (auto* inner = _playerPanel->FindAs<Engine::Image>("Inner")) {
        inner->SetSprite(Style::Rounded(*this, 25.0f));
        inner->SetType(Engine::ImageType::Sliced);
    }
}

// After the fade in, the panel rests for 1 s, moves for 1 s and waits 0.5 s, so the card's part
// starts 2.5 s after the fade ends.
std::shared_ptr<Platform::Tween::Sequence> UnveilIdentityView::ShowIdentity(
    const Entities::MatchPlayerEntity& player) {
    auto sequence = NewSequence();
    // Name and order are copied because the callback runs later, when the caller's player may no
    // longer exist.
    const std::string name = player.PlayerName;
    const int order = player.Order;
    sequence->AppendCallback([this, name, order] {
        SetActive(true);
        _nameText->SetText(name);
        _panelBackground->SetColor(WhitmoorColors::GetPlayerColor(order));
        // The starting pose is set before the fade in, so the panel is never seen jumping to it.
        // With the holder at 330 and PanelStartY at -374, the panel starts at 330 - 374 = -44,
        // just below the centre, at one and a half times its size.
        _playerPanel->SetScale(1.5f);
        _playerPanel->SetPosition({0.0f, PanelStartY});
    });
    sequence->Append(Show());
    sequence->AppendInterval(1.0f);
    sequence->Append(Tweens::MoveY(*_playerPanel, 0.0f, 1.0f)->SetEase(Ease::OutCubic));
    // Joined rather than appended, so the panel shrinks while it rises; the equal length and
    // easing make both end together.
    sequence->Join(Tweens::Scale(*_playerPanel, 1.0f, 1.0f)->SetEase(Ease::OutCubic));
    sequence->AppendInterval(0.5f);
    // The call is made now, while the sequence is being built, so the player reference is still
    // valid here; only the steps it returns run later.
    sequence->Append(_card->ShowIdentity(player));
    PlayUnlessPlaced(sequence);
    return sequence;
}

}  // namespace Whitmoor::Scripts::Match::UI
