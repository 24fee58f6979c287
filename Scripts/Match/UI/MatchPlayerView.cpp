/*
 * Lays out one player's panel and keeps its icon, name, timer, connection mark and vote marks up
 * to date. The constructor builds the nodes, Awake loads the sprites and prepares the looping
 * connection flash, and SetPlayer then fills the panel from a player. Changes of the identity icon
 * go through ShowIcon, which remembers what is shown, and changes of the name go through
 * SetNameWithSuffix, which reads the stored player. Slides and vote pops are returned as sequences
 * for the caller to combine, while the connection fades are played here at once. SetStatus needs
 * the flash made in Awake.
 */
#include "Scripts/Match/UI/MatchPlayerView.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/Text.h"
#include "Platform/Engine/UI/Tweens.h"
#include "Scripts/Common/Shell/WhitmoorColors.h"
#include "Scripts/Match/UI/FittedText.h"
#include "Scripts/Match/UI/IdentityCardView.h"
#include "Scripts/Match/UI/MatchUIStyle.h"
#include "Scripts/Match/UI/ViewSequence.h"

namespace Whitmoor::Scripts::Match::UI {

namespace Engine = Platform::Engine;
namespace Tweens = Platform::Engine::Tweens;
using Common::Constants;
using Common::Shell::WhitmoorColors;
using Platform::Tween::Ease;

namespace {

constexpr const char* AiSuffix = " <color=red>AI</color>";
constexpr float VoterSize = 32.0f;
constexpr float VoterSpacing = 40.0f;

// The reverse of MemoOf. The enumerator is Maniac but the identity string is the plural "Maniacs",
// and both functions must keep to that spelling.
const char* MemoIdentity(Memo memo) {
    switch (memo) {
        case Memo::Detective:
            return "Detective";
        case Memo::Jack:
            return "Jack";
        case Memo::Maniac:
            return "Maniacs";
        case Memo::Uncertain:
            break;
    }
    return "Uncertain";
}

// An unknown or empty identity becomes Uncertain instead of failing.
Memo MemoOf(const std::string& identity) {
    if (identity == "Jack") {
        return Memo::Jack;
    }
    if (identity == "Maniacs") {
        return Memo::Maniac;
    }
    if (identity == "Detective") {
        return Memo::Detective;
    }
    return Memo::Uncertain;
}

}  // namespace

MatchPlayerView::MatchPlayerView(std::string name) : Node(std::move(name)) {
    SetSize({Width, Height});
    _panel = &AddChild<Engine::Node>("Panel");
    // At -100 the panel's first 100 units lie left of the view, and the timer, which covers 10 to
    // 96, lies within them. Sliding the panel to 0 brings the timer into the view.
    Style::Place(*_panel, {0.0f, 0.5f}, {0.0f, 0.5f}, {LeftPosition, 0.0f}, {Width, Height - 10.0f});

    _border = &_panel->AddChild<Engine::Image>("Border");
    _border->Stretch();
    auto& inner = _panel->AddChild<Engine::Image>("Background");
    inner.Stretch({5, 5, 5, 5});
    inner.SetColor(WhitmoorColors::MidnightBlue0().WithAlpha(0.88f));

    _timerText = &_panel->AddChild<FittedText>("Timer", 50.0f, 24.0f);
    Style::Place(*_timerText, {0.0f, 0.5f}, {0.0f, 0.5f}, {10.0f, 0.0f}, {86.0f, 90.0f});
    Style::Centered(*_timerText, 50.0f, true);
    _timerText->SetWrap(false);
    _timerText->SetColor(WhitmoorColors::TwilightOrange5());
    _timerText->SetActive(false);

    _identityBackground = &_panel->AddChild<Engine::Image>("IdentityBackground");
    Style::Place(*_identityBackground, {0.0f, 0.5f}, {0.0f, 0.5f}, {106.0f, 0.0f}, {94.0f, 94.0f});
    _identityIcon = &_identityBackground->AddChild<Engine::Image>("IdentityIcon");
    _identityIcon->Stretch({9, 9, 9, 9});
    _identityIcon->SetPreserveAspect(true);
    // The icon covers the same square as the memo button, so it must let the pointer through.
    _identityIcon->SetBlocksPointer(false);

    _memoButton = &_identityBackground->AddChild<Engine::Button>("MemoButton");
    _memoButton->Stretch();
    // A clear background keeps the button clickable without painting over the icon beneath it.
    _memoButton->Background().SetColor(Engine::Color::Clear());
    _memoButton->Own(_memoButton->Clicked.Subscribe([this] { OnMemoClicked(); }));

    _crimeTileIcon = &_panel->AddChild<Engine::Image>("CrimeTileIcon");
    Style::Place(*_crimeTileIcon, {0.0f, 0.5f}, {0.5f, 0.5f}, {190.0f, -34.0f}, {42.0f, 42.0f});
    _crimeTileIcon->SetPreserveAspect(true);
    _crimeTileIcon->SetBlocksPointer(false);
    _crimeTileIcon->SetActive(false);

    // Centred in the panel; the local player's name moves up to make room for "you are".
    _nameText = &_panel->AddChild<FittedText>("Name", 32.0f, 16.0f);
    Style::Place(*_nameText, {0.0f, 0.5f}, {0.0f, 0.5f}, {212.0f, 0.0f}, {206.0f, 52.0f});
    _nameText->SetBold(true);
    _nameText->SetWrap(false);
    _nameText->SetAlignment(Engine::HorizontalAlign::Left, Engine::VerticalAlign::Middle);
    _nameText->SetColor(Engine::Color::White());

    _youAreText = &_panel->AddChild<FittedText>("YouAre", 24.0f, 14.0f);
    Style::Place(*_youAreText, {0.0f, 0.5f}, {0.0f, 0.5f}, {212.0f, -26.0f}, {206.0f, 38.0f});
    _youAreText->SetWrap(false);
    _youAreText->SetAlignment(Engine::HorizontalAlign::Left, Engine::VerticalAlign::Middle);
    _youAreText->SetColor(WhitmoorColors::TwilightOrange3());
    _youAreText->SetActive(false);

    _disconnectedIcon = &_panel->AddChild<Engine::Image>("DisconnectedIcon");
    Style::Place(*_disconnectedIcon, {0.0f, 0.5f}, {0.5f, 0.5f}, {190.0f, 32.0f}, {36.0f, 36.0f});
    _disconnectedIcon->SetPreserveAspect(true);
    _disconnectedIcon->SetBlocksPointer(false);
    _disconnectedIcon->SetOpacity(0.0f);
    _disconnectedIcon->SetActive(false);

    // Outside the panel's right edge, so votes never cover the name.
    _voterRow = &_panel->AddChild<Engine::Node>("Voters");
    // The row begins 12 units past the panel's right edge and has room for six marks spaced 40
    // apart, 240 units in all.
    Style::Place(*_voterRow, {0.0f, 0.5f}, {0.0f, 0.5f}, {Width + 12.0f, 0.0f},
                 {VoterSpacing * 6.0f, VoterSize + 12.0f});
}

void MatchPlayerView::Awake() {
    _border->SetSprite(Style::Rounded(*this, 20.0f));
    _border->SetType(Engine::ImageType::Sliced);
    if (auto* inner = _panel->FindAs<Engine::Image>("Background")) {
        inner->SetSprite(Style::Rounded(*this, 16.0f));
        inner->SetType(Engine::ImageType::Sliced);
    }
    _identityBackground->SetSprite(Style::Disc(*this, 47.0f));
    _crimeTileIcon->SetSprite(Style::Picture(*this, "Sprites/Match/Icons", "icon_crime"));
    _disconnectedIcon->SetSprite(Style::Picture(*this, "Sprites/Match/Icons", "icon_disconnected"));
    // Sprites come out empty while the node has no context, so an icon chosen before this point is
    // loaded again from the remembered identity.
    ShowIcon(_shownIcon);

    // Built once and kept paused: unstable connections resume it.
    _disconnectedFlash = ViewSequence::Create(*this);
    _disconnectedFlash->Append(Tweens::Fade(*_disconnectedIcon, 1.0f, DisconnectedFlashDuration));
    _disconnectedFlash->Append(Tweens::Fade(*_disconnectedIcon, 0.0f, DisconnectedFlashDuration));
    // One round takes 1 s: half a second to light up and half a second to go dark.
    _disconnectedFlash->SetLoops(Platform::Tween::Sequence::Forever);
}

void MatchPlayerView::SetPlayer(const Entities::MatchPlayerEntity& player, const std::string& myId,
                                Constants::MatchType type) {
    _player = player;
    SetNameWithSuffix(false);
    const auto& color = WhitmoorColors::GetPlayerColor(player.Order);
    _border->SetColor(color);
    _identityBackground->SetColor(color);
    _crimeTileIcon->SetActive(false);
    // In a replay the real identity is shown for each player, and setting it also stops memo
    // clicks. The local player's part comes afterwards because it adds the "you are" line and
    // moves the name.
    if (type == Constants::MatchType::Replay) {
        SetIdentity(player);
    }
    if (player.PlayerId == myId) {
        SetMyPlayer(player);
    }
    _memoEnabled = type != Constants::MatchType::Replay;
    _memoButton->SetInteractable(_memoEnabled);
}

void MatchPlayerView::SetMyPlayer(const Entities::MatchPlayerEntity& player) {
    _player = player;
    ShowIcon(player.Identity);
    // The memo starts from the player's own identity, so the first click steps on from there and
    // not from Uncertain.
    _memo = MemoOf(player.Identity);
    _youAreText->SetText(Style::Term("Whitmoor/MatchPlayerViewYouAre") +
                         Style::Term(IdentityCardView::IdentityNameTerm(player.Identity)));
    _youAreText->SetActive(true);
    // Raised to 20, the 52-high name covers -6 to 46, just clear of the "you are" line, which
    // covers -45 to -7.
    _nameText->SetPosition({_nameText->Position().x, 20.0f});
}

void MatchPlayerView::SetIdentity(const Entities::MatchPlayerEntity& player) {
    // Nothing in this class clears the flag again, so a revealed identity stays revealed for as
    // long as the view lives.
    _identityKnown = true;
    ShowIcon(player.Identity);
    _crimeTileIcon->SetActive(player.Identity == "Jack" || player.Identity == "Maniacs");
}

void MatchPlayerView::SetTimer(float seconds) {
    // Negative time is clamped first, so a clock that has run over shows 0 and not a minus sign.
    const auto whole = static_cast<long long>(std::trunc(std::max(0.0f, seconds)));
    _timerText->SetText(std::to_string(whole));
    _timerText->SetActive(true);
}

// Sliding out does not show the timer; SetTimer does that. On the way back the timer is hidden
// before the slide starts, in a callback, so nothing changes until the sequence plays.
std::shared_ptr<Platform::Tween::Sequence> MatchPlayerView::SetTurnAnimation(bool isTurn) {
    auto sequence = ViewSequence::CreateReturned(*this);
    if (isTurn) {
        sequence->Append(Tweens::MoveX(*_panel, TurnPosition, MoveDuration));
        return sequence;
    }
    sequence->AppendCallback([this] {
        _identityBackground->SetActive(true);
        _timerText->SetActive(false);
    });
    sequence->Append(Tweens::MoveX(*_panel, LeftPosition, MoveDuration));
    return sequence;
}

void MatchPlayerView::SetStatus(const Entities::MatchPlayerEntity& player, bool unstable, bool disconnected) {
    // Only the name is taken over; the id, order and identity stay as SetPlayer stored them.
    _player.PlayerName = player.PlayerName;
    if (_disconnectedFade) {
        // A fade still running from an earlier status must be killed first. The one for a restored
        // connection ends by deactivating the icon, which would hide it again after a new
        // disconnection.
        _disconnectedFade->Kill();
        _disconnectedFade.reset();
    }
    if (disconnected) {
        _disconnectedIcon->SetActive(true);
        SetNameWithSuffix(true);
        // The flash and the fade both drive the icon's opacity, so the loop is paused before the
        // fade begins.
        _disconnectedFlash->Pause();
        _disconnectedFade = ViewSequence::Create(*this);
        _disconnectedFade->Append(Tweens::Fade(*_disconnectedIcon, 1.0f, DisconnectedFlashDuration));
        _disconnectedFade->Play();
    } else if (unstable) {
        _disconnectedIcon->SetActive(true);
        SetNameWithSuffix(false);
        // This resumes the loop where it was paused, and the fade killed above can no longer
        // disturb it.
        _disconnectedFlash->Play();
    } else {
        SetNameWithSuffix(false);
        _disconnectedFlash->Pause();
        _disconnectedFade = ViewSequence::Create(*this);
        _disconnectedFade->Append(Tweens::Fade(*_disconnectedIcon, 0.0f, DisconnectedFlashDuration));
        // The icon stays active until it has faded out, so it does not vanish at a stroke.
        _disconnectedFade->AppendCallback([this] { _disconnectedIcon->SetActive(false); });
        _disconnectedFade->Play();
    }
}

std::shared_ptr<Platform::Tween::Sequence> MatchPlayerView::SetVoter(
    const Entities::MatchPlayerEntity& voter) {
    auto& icon = Style::AddVoterIcon(*_voterRow, voter.Order, VoterSize);
    icon.SetAnchor({0.0f, 0.5f});
    // The count is read before the new mark is added, so the marks land at 20, 60, 100 and so on.
    // With a size of 32 and a spacing of 40, a gap of 8 remains between them.
    icon.SetPosition({VoterSize / 2.0f + 4.0f + VoterSpacing * static_cast<float>(_voters.size()), 0.0f});
    // The mark starts at scale 0 and stays unseen until the returned sequence is played.
    icon.SetScale(0.0f);
    _voters.push_back(&icon);

    auto sequence = ViewSequence::CreateReturned(*this);
    sequence->Append(Tweens::Scale(icon, 1.5f, VoteScaleDuration)->SetEase(Ease::InOutQuart));
    sequence->Append(Tweens::Scale(icon, 1.0f, VoteScaleDuration)->SetEase(Ease::InOutQuart));
    return sequence;
}

void MatchPlayerView::ShowIcon(const std::string& identity) {
    // Strings outside the three known identities are stored as "Uncertain", so ShownIcon reports
    // one of four values whatever was passed in.
    _shownIcon =
        identity == "Detective" || identity == "Jack" || identity == "Maniacs" ? identity : "Uncertain";
    _identityIcon->SetSprite(
        Style::Picture(*this, "Sprites/Common/Identity", Style::IdentityPicture(_shownIcon)));
}

void MatchPlayerView::OnMemoClicked() {
    // A revealed identity is no longer a guess to note.
    if (!_memoEnabled || _identityKnown) {
        return;
    }
    // The memo moves on before the icon is redrawn, so CurrentMemo and ShownIcon agree after each
    // click.
    _memo = NextMemo(_memo);
    ShowIcon(MemoIdentity(_memo));
}

// Rebuilt from the stored plain name each time, so repeated disconnections cannot pile up
// suffixes.
void MatchPlayerView::SetNameWithSuffix(bool ai) {
    _nameText->SetText(ai ? _player.PlayerName + AiSuffix : _player.PlayerName);
}

}  // namespace Whitmoor::Scripts::Match::UI
