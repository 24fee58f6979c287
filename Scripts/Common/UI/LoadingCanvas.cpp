/*
 * Builds the overlay's nodes in the constructor; Awake then loads the pictures and prepares one
 * endless jump sequence, which Show plays and Hide pauses. Two separate sequences carry the fades,
 * one for the opacity of the whole canvas and one for the background's colour. A new fade first
 * kills the previous one of its kind, so two never pull at the same value. Awake must have run
 * before Show or Hide, which use the jump sequence without checking it.
 */
#include "Scripts/Common/UI/LoadingCanvas.h"

#include <fmt/format.h>

#include <utility>

#include "Platform/Engine/App/EngineContext.h"
#include "Platform/Engine/Assets/SpriteLibrary.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/Text.h"
#include "Platform/Engine/UI/Tweens.h"
#include "Platform/Tween/TweenRunner.h"
#include "Scripts/Common/Shell/WhitmoorColors.h"

namespace Whitmoor::Scripts::Common::UI {

namespace Engine = Platform::Engine;
using Platform::Tween::Sequence;
using Shell::WhitmoorColors;

LoadingCanvas::LoadingCanvas(std::string name) : PersistentSingleton(std::move(name)) {
    Stretch();
    SetSortOrder(SortOrder);
    _background = &AddChild<Engine::Image>("Background");
    _background->Stretch();
    _background->SetColor(WhitmoorColors::MidnightBlue0());
    for (std::size_t i = 0; i < _meeples.size(); ++i) {
        auto& meeple = AddChild<Engine::Image>(fmt::format("Meeple{}", i + 1));
        meeple.SetAnchor({1.0f, 0.0f});
        meeple.SetPivot({0.5f, 0.0f});
        // The pivot is centred in x, so these are centres: -520 for the first meeple, -520 + 5 *
        // 76 = -140 for the last. A step of 76 with a width of 60 leaves 16 between neighbours.
        meeple.SetPosition({-520.0f + static_cast<float>(i) * 76.0f, 110.0f});
        meeple.SetSize({60.0f, 72.0f});
        meeple.SetPreserveAspect(true);
        // This tint remains on a meeple whose picture Awake cannot load.
        meeple.SetColor(WhitmoorColors::GetPlayerColor(static_cast<int>(i)));
        _meeples[i] = &meeple;
    }
    _message = &AddChild<Engine::Text>("Message", DefaultMessage);
    _message->SetAnchor({1.0f, 0.0f});
    _message->SetPivot({1.0f, 0.5f});
    _message->SetPosition({-80.0f, 60.0f});
    _message->SetSize({520.0f, 60.0f});
    _message->SetFontSize(36.0f);
    _message->SetColor(WhitmoorColors::TwilightOrange5());
    _message->SetAlignment(Engine::HorizontalAlign::Right, Engine::VerticalAlign::Middle);
}

void LoadingCanvas::Awake() {
    PersistentSingleton::Awake();
    // A duplicate stops here, so its jump sequence is never created.
    if (IsDuplicate()) {
        return;
    }
    auto* context = Context();
    if (context->sprites != nullptr) {
        for (std::size_t i = 0; i < _meeples.size(); ++i) {
            // The pictures carry their own colours.
            auto sprite = context->sprites->Load(MeepleFolder, fmt::format("meeple{}", i + 1));
            if (!sprite.IsEmpty()) {
                _meeples[i]->SetSprite(sprite);
                _meeples[i]->SetColor(Engine::Color::White());
            }
        }
    }
    SetOpacity(0.0f);
    SetActive(false);
    _jump = Sequence::Create(*context->tweens);
    // The jumps are appended, so each starts when the one before it ends: one round takes 6 * 0.5
    // = 3 seconds. Each meeple's target is its own position, so it lands where it took off.
    for (auto* meeple : _meeples) {
        _jump->Append(
            Engine::Tweens::Jump(*meeple, meeple->Position(), _jumpPower, 1, _jumpDuration)->SetSnapping());
    }
    _jump->SetLoops(Sequence::Forever);
    Own(_jump);
}

void LoadingCanvas::FadeGroup(float to, bool deactivateAtEnd) {
    if (_groupFade) {
        _groupFade->Kill();
    }
    _groupFade = Sequence::Create(*Context()->tweens);
    _groupFade->Append(Engine::Tweens::Fade(*this, to, FadeDuration));
    if (deactivateAtEnd) {
        std::weak_ptr<Node> self = Weak();
        // Part of the fade itself: a Show that comes midway kills this sequence through
        // _groupFade, and the pending switch-off goes with it.
        _groupFade->AppendCallback([self] {
            if (auto alive = self.lock()) {
                alive->SetActive(false);
            }
        });
    }
    Own(_groupFade)->Play();
}

void LoadingCanvas::FadeBackground(float to) {
    if (_backgroundFade) {
        _backgroundFade->Kill();
    }
    _backgroundFade = Sequence::Create(*Context()->tweens);
    // Takes _fadeDuration (1 s), not the group's FadeDuration (0.3 s), so the background is still
    // changing after the canvas has reached its opacity.
    _backgroundFade->Append(Engine::Tweens::FadeColor(*_background, to, _fadeDuration));
    Own(_backgroundFade)->Play();
}

// Leaves the background's fade alone: after a FadeIn, a plain Show keeps the background at 0.75.
void LoadingCanvas::Show(const std::string& message) {
    _message->SetText(message);
    _jump->Play();
    SetActive(true);
    FadeGroup(1.0f, false);
}

void LoadingCanvas::Hide() {
    _jump->Pause();
    FadeGroup(0.0f, true);
}

void LoadingCanvas::FadeIn(const std::string& message) {
    FadeBackground(0.75f);
    Show(message);
}

void LoadingCanvas::FadeOut(const std::string& message) {
    FadeBackground(1.0f);
    Show(message);
}

}  // namespace Whitmoor::Scripts::Common::UI
