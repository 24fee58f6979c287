/*
 * Shows a one-line caption for the current match phase on a strip at the top of the screen.
 * Caption turns a phase and its numbers into text without touching the view, and SetPhase wraps
 * that text in a sequence that writes it and then fades the view in. The sequence plays by itself
 * unless the caller places it in a longer one. HidePhase is the matching way out.
 */
#include "Scripts/Match/UI/PhaseView.h"

#include <utility>

#include <fmt/format.h>

#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/Text.h"
#include "Scripts/Common/Shell/WhitmoorColors.h"
#include "Scripts/Common/WhitmoorException.h"
#include "Scripts/Match/UI/FittedText.h"
#include "Scripts/Match/UI/MatchUIStyle.h"

namespace Whitmoor::Scripts::Match::UI {

namespace Engine = Platform::Engine;
using Common::Constants;
using Common::Shell::WhitmoorColors;

PhaseView::PhaseView(std::string name) : FadeBaseView(std::move(name)) {
    Style::Place(*this, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -24.0f}, {760.0f, 84.0f});
    auto& background = AddChild<Engine::Image>("Background");
    background.Stretch();
    background.SetColor(WhitmoorColors::MidnightBlue0Alpha70());
    background.SetBlocksPointer(false);
    auto& caption = AddChild<FittedText>("Caption", 44.0f, 22.0f);
    caption.Stretch({24, 6, 24, 6});
    Style::Centered(caption, 44.0f, true);
    caption.SetWrap(false);
    caption.SetColor(WhitmoorColors::MidnightBlue9());
    _caption = &caption;
}

void PhaseView::Awake() {
    // The name must match the one given in the constructor; if the lookup finds nothing, the strip
    // simply keeps its plain shape.
    if (auto* background = FindAs<Engine::Image>("Background")) {
        background->SetSprite(Style::Rounded(*this, 40.0f));
        background->SetType(Engine::ImageType::Sliced);
    }
}

std::string PhaseView::Caption(Constants::MatchPhase phase, int day, int numPlayers, int order) {
    switch (phase) {
        case Constants::MatchPhase::Midday:
            return fmt::format("{0} DAY{1}", Style::Term("Whitmoor/MatchPhaseViewInvestigation"), day);
        case Constants::MatchPhase::ProvisionalVote:
            // Order is printed as passed, with no offset, so the caller supplies the number that
            // players should read.
            return fmt::format("{0} ({1}/{2})", Style::Term("Whitmoor/MatchPhaseViewProvisionalVote"), order,
                               numPlayers);
        case Constants::MatchPhase::FinalVote:
            return Style::Term("Whitmoor/MatchPhaseViewFinalVote");
        // These phases have no caption, but they are valid, so they return an empty string instead
        // of reaching the throw below.
        case Constants::MatchPhase::Night:
        case Constants::MatchPhase::Result:
            return {};
    }
    // The switch has no default, so a value outside the enum, such as a bad cast, lands here.
    throw Common::WhitmoorException(fmt::format("Invalid phase {0}", static_cast<int>(phase)));
}

std::shared_ptr<Platform::Tween::Sequence> PhaseView::SetPhase(Constants::MatchPhase phase, int day,
                                                               int numPlayers, int order) {
    // Checked now, so a bad phase fails where it is asked for rather than mid-presentation.
    auto caption = Caption(phase, day, numPlayers, order);
    auto sequence = NewSequence();
    // The text changes only when the sequence reaches this step, so a queued phase leaves the
    // previous caption in place until its turn comes. The lambda owns its copy of the text.
    sequence->AppendCallback([this, caption = std::move(caption)] { _caption->SetText(caption); });
    sequence->Append(Show());
    PlayUnlessPlaced(sequence);
    return sequence;
}

std::shared_ptr<Platform::Tween::Sequence> PhaseView::HidePhase() {
    return Hide();
}

}  // namespace Whitmoor::Scripts::Match::UI
