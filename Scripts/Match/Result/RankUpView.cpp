/*
 * Builds a rank-up dialog over a dimmed background and plays its opening as one sequence. The
 * constructor makes the nodes with their places and colours, while the rounded corners and texts
 * wait for Awake, when the node is in a scene. ShowRankUp fills in the picture and name when its
 * sequence starts, not when it is called. The button only raises Clicked, so closing the dialog is
 * up to whoever subscribes.
 */
#include "Scripts/Match/Result/RankUpView.h"

#include <utility>

#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/Text.h"
#include "Platform/Engine/UI/Tweens.h"
#include "Scripts/Common/Shell/SoundManager.h"
#include "Scripts/Common/Shell/WhitmoorColors.h"
#include "Scripts/Match/Result/ResultStyle.h"
#include "Scripts/Match/UI/FittedText.h"
#include "Scripts/Match/UI/MatchUIStyle.h"

namespace Whitmoor::Scripts::Match::Result {

namespace Engine = Platform::Engine;
namespace Tweens = Platform::Engine::Tweens;
using Platform::Tween::Ease;
using Scripts::Common::Shell::WhitmoorColors;

RankUpView::RankUpView(std::string name) : FadeBaseView(std::move(name)) {
    Stretch();
    auto& dim = AddChild<Engine::Image>("Dim");
    dim.Stretch();
    dim.SetColor(WhitmoorColors::MidnightBlue0().WithAlpha(0.6f));

    // Panel, texts, picture and button all hang under this node, so scaling it alone unfolds the
    // whole dialog and leaves the dim unscaled.
    _dialog = &AddChild<Engine::Node>("Dialog");
    UI::Style::PlaceCentered(*_dialog, {0.0f, 0.0f}, {760.0f, 640.0f});
    _panel = &_dialog->AddChild<Engine::Image>("Panel");
    _panel->Stretch();
    _panel->SetColor(WhitmoorColors::MidnightBlue7());

    auto& title = _dialog->AddChild<UI::FittedText>("Title", 56.0f, 28.0f);
    UI::Style::Place(title, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -30.0f}, {680.0f, 80.0f});
    UI::Style::Centered(title, 56.0f, true);
    title.SetWrap(false);
    title.SetColor(WhitmoorColors::TwilightOrange3());
    _title = &title;

    _rankImage = &_dialog->AddChild<Engine::Image>("RankImage");
    UI::Style::PlaceCentered(*_rankImage, {0.0f, 40.0f}, {220.0f, 220.0f});
    _rankImage->SetPreserveAspect(true);
    _rankImage->SetBlocksPointer(false);

    auto& rankName = _dialog->AddChild<UI::FittedText>("RankName", 48.0f, 24.0f);
    UI::Style::PlaceCentered(rankName, {0.0f, -130.0f}, {680.0f, 70.0f});
    UI::Style::Centered(rankName, 48.0f, true);
    rankName.SetWrap(false);
    rankName.SetColor(WhitmoorColors::TwilightOrange5());
    _rankName = &rankName;

    _button = &ResultStyle::AddButton(*_dialog, "Button", {0.0f, 0.0f}, {300.0f, 84.0f}, 34.0f,
                                      WhitmoorColors::TwilightOrange3(), WhitmoorColors::MidnightBlue0());
    // AddButton places from the parent's centre, so the button is placed again here, 34 units
    // above the bottom edge of the dialog.
    UI::Style::Place(*_button, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 34.0f}, {300.0f, 84.0f});
    _button->Own(_button->Clicked.Subscribe([this] { Clicked.Invoke(); }));
}

void RankUpView::Awake() {
    ResultStyle::Round(*_panel, 30.0f);
    ResultStyle::Round(_button->Background(), 24.0f);
    _title->SetText(UI::Style::Term("Whitmoor/MatchResultRankUpTitle"));
    if (auto* label = _button->Label()) {
        label->SetText(UI::Style::Term("Common/OK"));
    }
}

std::shared_ptr<Platform::Tween::Sequence> RankUpView::ShowRankUp(
    const Scripts::Common::Rank::RankEntity& rank) {
    auto sequence = NewSequence();
    // The start state is set inside the sequence, so a dialog placed behind other animations does
    // not appear before its turn. The rank is captured by copy because the caller's reference may
    // be gone by then.
    sequence->AppendCallback([this, rank] {
        SetActive(true);
        _rankImage->SetSprite(rank.Sprite);
        _rankImage->SetAlpha(0.0f);
        _rankImage->SetScale(3.0f);
        _rankName->SetText(rank.Name);
        _rankName->SetAlpha(0.0f);
        _rankName->SetActive(true);
        // Full width and no height: the dialog opens vertically from a line.
        _dialog->SetScale({1.0f, 0.0f});
        if (auto* sound = Scripts::Common::Shell::SoundManager::Instance()) {
            sound->PlaySE(Scripts::Common::Shell::SEType::RankUp);
        }
    });
    // Append waits for the step before and Join runs beside it. The dialog fades in and unfolds in
    // second 0 to 1, the picture shrinks from 3 times its size while fading in from 1 to 2, and
    // the name follows from 2 to 3.
    sequence->Append(Tweens::Fade(*this, 1.0f, 1.0f));
    sequence->Join(Tweens::Scale(*_dialog, glm::vec2{1.0f, 1.0f}, 1.0f)->SetEase(Ease::OutCubic));
    sequence->Append(Tweens::FadeColor(*_rankImage, 1.0f, 1.0f));
    sequence->Join(Tweens::Scale(*_rankImage, 1.0f, 1.0f)->SetEase(Ease::OutCubic));
    sequence->Append(Tweens::FadeColor(*_rankName, 1.0f, 1.0f));
    PlayUnlessPlaced(sequence);
    return sequence;
}

}  // namespace Whitmoor::Scripts::Match::Result
