/*
 * Builds a two-sided card out of nodes and hands back tween sequences that raise, turn and fade
 * it. The constructor lays out both sides with plain colours, and Awake adds the sprites, which
 * are loaded through the node's context. Fading acts on the view itself, while moving, turning and
 * scaling act on the inner card node. The showing sequence first resets the properties it
 * animates, so the same view can be shown again after it was hidden.
 */
#include "Scripts/Match/UI/IdentityCardView.h"

#include <utility>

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
constexpr float RiseDuration = 1.0f;
constexpr float TurnDuration = 1.0f;
constexpr float HideDuration = 1.0f;
constexpr float TurnedScale = 1.25f;
}  // namespace

IdentityCardView::IdentityCardView(std::string name) : Node(std::move(name)) {
    SetSize({CardWidth, CardHeight});
    SetOpacity(0.0f);
    SetActive(false);
    _card = &AddChild<Engine::Node>("Card");
    _card->Stretch();

    _front = &_card->AddChild<Engine::Node>("Front");
    _front->Stretch();
    auto& frontBorder = _front->AddChild<Engine::Image>("Border");
    frontBorder.Stretch();
    frontBorder.SetColor(WhitmoorColors::TwilightOrange3());
    auto& frontFace = _front->AddChild<Engine::Image>("Face");
    frontFace.Stretch({8, 8, 8, 8});
    frontFace.SetColor(WhitmoorColors::MidnightBlue7());
    auto& frontMark = _front->AddChild<Engine::Image>("Mark");
    Style::PlaceCentered(frontMark, {0.0f, 0.0f}, {180.0f, 180.0f});
    frontMark.SetPreserveAspect(true);

    _back = &_card->AddChild<Engine::Node>("Back");
    _back->Stretch();
    _back->SetActive(false);
    auto& backBorder = _back->AddChild<Engine::Image>("Border");
    backBorder.Stretch();
    backBorder.SetColor(WhitmoorColors::TwilightOrange3());
    auto& backFace = _back->AddChild<Engine::Image>("Face");
    backFace.Stretch({8, 8, 8, 8});
    backFace.SetColor(WhitmoorColors::TwilightOrange5());
    _backPicture = &_back->AddChild<Engine::Image>("Picture");
    Style::PlaceCentered(*_backPicture, {0.0f, 40.0f}, {220.0f, 220.0f});
    _backPicture->SetPreserveAspect(true);
    auto& name_ = _back->AddChild<FittedText>("IdentityName", 48.0f, 24.0f);
    // With y pointing up from the card's centre, the picture covers -70 to 150 and the name -175
    // to -105, so the two stay apart within the 420-high card.
    Style::PlaceCentered(name_, {0.0f, -140.0f}, {CardWidth - 40.0f, 70.0f});
    Style::Centered(name_, 48.0f, true);
    name_.SetWrap(false);
    name_.SetColor(WhitmoorColors::MidnightBlue0());
    _nameText = &name_;
}

void IdentityCardView::Awake() {
    for (auto* side : {_front, _back}) {
        if (auto* border = side->FindAs<Engine::Image>("Border")) {
            border->SetSprite(Style::Rounded(*this, 26.0f));
            border->SetType(Engine::ImageType::Sliced);
        }
        if (auto* face = side->FindAs<Engine::Image>("Face")) {
            // The face is inset by 8 units, so it takes a smaller radius than the border's 26 to
            // follow the curve at the corners.
            face->SetSprite(Style::Rounded(*this, 20.0f));
            face->SetType(Engine::ImageType::Sliced);
        }
    }
    if (auto* mark = _front->FindAs<Engine::Image>("Mark")) {
        mark->SetSprite(Style::Picture(*this, "Sprites/Common/Identity", "identity_uncertain"));
    }
}

// Strings other than "Jack" and "Maniacs" all take the detective key, so pass an identity that is
// really known.
const char* IdentityCardView::IdentityNameTerm(const std::string& identity) {
    if (identity == "Jack") {
        return "Whitmoor/CommonIdentityJack";
    }
    if (identity == "Maniacs") {
        return "Whitmoor/CommonIdentityManiacs";
    }
    return "Whitmoor/CommonIdentityDetective";
}

std::shared_ptr<Platform::Tween::Sequence> IdentityCardView::ShowIdentity(
    const Entities::MatchPlayerEntity& player) {
    auto sequence = ViewSequence::CreateReturned(*this);
    // Copied because the callback below runs later, when the caller's player may no longer exist.
    const std::string identity = player.Identity;
    // The reset waits in a callback, so building the sequence changes nothing on screen until it
    // plays.
    sequence->AppendCallback([this] {
        SetActive(true);
        SetOpacity(0.0f);
        _card->SetPosition({0.0f, DropY});
        _card->SetRotation({0.0f, 0.0f, 0.0f});
        _card->SetScale(1.0f);
        _front->SetActive(true);
        _back->SetActive(false);
    });
    // Join runs a tween beside the one appended before it. The rise ends at 1 s, the wait at 2 s,
    // the card stands edge-on at 3 s and lies flat again at 4 s.
    sequence->Append(Tweens::MoveY(*_card, 0.0f, RiseDuration));
    sequence->Join(Tweens::Fade(*this, 1.0f, RiseDuration));
    sequence->AppendInterval(1.0f);
    sequence->Append(Tweens::Rotate(*_card, {0.0f, 90.0f, 0.0f}, TurnDuration)->SetEase(Ease::OutCubic));
    sequence->Join(Tweens::Scale(*_card, TurnedScale, TurnDuration)->SetEase(Ease::OutCubic));
    // The sides are swapped at 90 degrees, when the card is edge-on and the change cannot be seen.
    // Turning back to 0 instead of on to 180 keeps the back's picture and name from appearing
    // mirrored.
    sequence->AppendCallback([this, identity] {
        _backPicture->SetSprite(
            Style::Picture(*this, "Sprites/Common/Identity", Style::IdentityPicture(identity)));
        _nameText->SetText(Style::Term(IdentityNameTerm(identity)));
        _front->SetActive(false);
        _back->SetActive(true);
    });
    sequence->Append(Tweens::Rotate(*_card, {0.0f, 0.0f, 0.0f}, TurnDuration)->SetEase(Ease::InCubic));
    sequence->Join(Tweens::Scale(*_card, 1.0f, TurnDuration)->SetEase(Ease::InCubic));
    return sequence;
}

std::shared_ptr<Platform::Tween::Sequence> IdentityCardView::HideIdentity() {
    auto sequence = ViewSequence::CreateReturned(*this);
    sequence->Append(Tweens::Fade(*this, 0.0f, HideDuration));
    // Deactivated only once the fade has ended; doing it earlier would cut the fade short.
    sequence->AppendCallback([this] { SetActive(false); });
    return sequence;
}

}  // namespace Whitmoor::Scripts::Match::UI
