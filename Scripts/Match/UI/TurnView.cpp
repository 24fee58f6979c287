/*
 * Presents a banner telling the local player that it is their turn. The public methods differ only
 * in the term they pass to ShowBanner, which builds the whole presentation as one sequence: text
 * and sound, fade in, pause, fade out. The sequence runs by itself unless the caller places it in
 * a longer one, and nothing has to be called to hide the banner afterwards.
 */
#include "Scripts/Match/UI/TurnView.h"

#include <utility>

#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/Text.h"
#include "Scripts/Common/Shell/SoundManager.h"
#include "Scripts/Common/Shell/WhitmoorColors.h"
#include "Scripts/Match/UI/FittedText.h"
#include "Scripts/Match/UI/MatchUIStyle.h"

namespace Whitmoor::Scripts::Match::UI {

namespace Engine = Platform::Engine;
using Common::Shell::SEType;
using Common::Shell::SoundManager;
using Common::Shell::WhitmoorColors;

TurnView::TurnView(std::string name) : FadeBaseView(std::move(name)) {
    Style::PlaceCentered(*this, {0.0f, -300.0f}, {1080.0f, 130.0f});
    auto& border = AddChild<Engine::Image>("Border");
    border.Stretch();
    border.SetColor(WhitmoorColors::TwilightOrange3());
    border.SetBlocksPointer(false);
    auto& background = AddChild<Engine::Image>("Background");
    // Inset by 4 on each side, so the border image behind stays visible as a thin rim.
    background.Stretch({4, 4, 4, 4});
    background.SetColor(WhitmoorColors::MidnightBlue0().WithAlpha(0.9f));
    background.SetBlocksPointer(false);
    auto& body = AddChild<FittedText>("Body", 50.0f, 24.0f);
    body.Stretch({40, 10, 40, 10});
    Style::Centered(body, 50.0f, true);
    body.SetWrap(false);
    body.SetColor(WhitmoorColors::TwilightOrange5());
    _body = &body;
}

void TurnView::Awake() {
    if (auto* border = FindAs<Engine::Image>("Border")) {
        border->SetSprite(Style::Rounded(*this, 34.0f));
        border->SetType(Engine::ImageType::Sliced);
    }
    if (auto* background = FindAs<Engine::Image>("Background")) {
        // The corner value follows the border's: 34 less the inset of 4 gives 30, which keeps the
        // rim even round the corners. Change the three numbers together.
        background->SetSprite(Style::Rounded(*this, 30.0f));
        background->SetType(Engine::ImageType::Sliced);
    }
}

// The lambda keeps the pointer, not a copy of the key, and reads it only when the sequence runs.
// The key must therefore outlive the sequence, as the string literals passed below do.
std::shared_ptr<Platform::Tween::Sequence> TurnView::ShowBanner(const char* termKey) {
    auto sequence = NewSequence();
    sequence->AppendCallback([this, termKey] {
        _body->SetText(Style::Term(termKey));
        // Played from the callback so that the sound comes with the banner even when the sequence
        // waits in a queue. Without a sound manager the banner is shown silently.
        if (auto* sound = SoundManager::Instance()) {
            sound->PlaySE(SEType::YourTurn);
        }
    });
    sequence->Append(Show());
    sequence->AppendInterval(StayDuration);
    sequence->Append(Hide());
    PlayUnlessPlaced(sequence);
    return sequence;
}

std::shared_ptr<Platform::Tween::Sequence> TurnView::ShowInvestigationTurn() {
    return ShowBanner("Whitmoor/MatchYourTurnInvestigeBody");
}

std::shared_ptr<Platform::Tween::Sequence> TurnView::ShowProvisionalVoteTurn() {
    return ShowBanner("Whitmoor/MatchYourTurnProvisionalVoteBody");
}

}  // namespace Whitmoor::Scripts::Match::UI
