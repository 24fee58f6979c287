/*
 * Builds opacity fades that also switch the node on or off as steps of the same sequence. Show and
 * Hide each take a fresh sequence from NewSequence, fill it and pass it to PlayUnlessPlaced, which
 * puts off the start so that the caller can still place the returned fade elsewhere.
 */
#include "Scripts/Common/UI/FadeBaseView.h"

#include <utility>

#include "Platform/Engine/App/EngineContext.h"
#include "Platform/Engine/UI/Tweens.h"
#include "Platform/Rx/MainThreadScheduler.h"
#include "Platform/Tween/TweenRunner.h"

namespace Whitmoor::Scripts::Common::UI {

namespace Engine = Platform::Engine;
using Platform::Tween::Sequence;

FadeBaseView::FadeBaseView(std::string name) : Node(std::move(name)) {
    SetOpacity(0.0f);
    SetActive(false);
}

std::shared_ptr<Sequence> FadeBaseView::NewSequence() {
    auto* context = Context();
    // Falls back to the main runner while the node has no context or the context carries no
    // runner.
    auto sequence = Sequence::Create(context != nullptr && context->tweens != nullptr
                                         ? *context->tweens
                                         : Platform::Tween::TweenRunner::Main());
    Own(sequence);
    return sequence;
}

void FadeBaseView::PlayUnlessPlaced(const std::shared_ptr<Sequence>& sequence) {
    auto* context = Context();
    // Held until then: a caller may well drop the returned fade and let it run by itself.
    auto play = [sequence] {
        // Elapsed() catches a sequence that has already run and now stands still, which
        // IsPlaying() alone would let through.
        if (!sequence->IsPlaced() && sequence->IsActive() && !sequence->IsPlaying() &&
            sequence->Elapsed() == 0.0) {
            sequence->Play();
        }
    };
    if (context != nullptr && context->scheduler != nullptr) {
        Own(context->scheduler->Schedule(std::move(play)));
    } else {
        // With no scheduler to defer to, the fade starts before Show or Hide returns.
        play();
    }
}

std::shared_ptr<Sequence> FadeBaseView::Show() {
    auto sequence = NewSequence();
    std::weak_ptr<Node> self = Weak();
    // Switching on is a step of the sequence, so a fade waiting in a queue leaves the view hidden
    // until its turn. The weak pointer keeps the callback from prolonging the view's life.
    sequence->AppendCallback([self] {
        if (auto alive = self.lock()) {
            alive->SetActive(true);
        }
    });
    sequence->Append(Engine::Tweens::Fade(*this, 1.0f, Duration));
    PlayUnlessPlaced(sequence);
    return sequence;
}

std::shared_ptr<Sequence> FadeBaseView::Hide() {
    auto sequence = NewSequence();
    std::weak_ptr<Node> self = Weak();
    sequence->Append(Engine::Tweens::Fade(*this, 0.0f, Duration));
    // Comes after the fade, since an inactive view would vanish at once.
    sequence->AppendCallback([self] {
        if (auto alive = self.lock()) {
            alive->SetActive(false);
        }
    });
    PlayUnlessPlaced(sequence);
    return sequence;
}

}  // namespace Whitmoor::Scripts::Common::UI
