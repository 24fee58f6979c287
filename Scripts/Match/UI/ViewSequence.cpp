/*
 * Creates sequences tied to a node's lifetime and starts those that nobody else has taken over.
 * The start is put off through the scheduler, which gives the caller time to add steps or to place
 * the sequence in another one.
 */
#include "Scripts/Match/UI/ViewSequence.h"

#include <utility>

#include "Platform/Engine/App/EngineContext.h"
#include "Platform/Rx/MainThreadScheduler.h"
#include "Platform/Tween/TweenRunner.h"

namespace Whitmoor::Scripts::Match::UI::ViewSequence {

using Platform::Tween::Sequence;

std::shared_ptr<Sequence> Create(Platform::Engine::Node& owner) {
    auto* context = owner.Context();
    // A node without a context, or a context without a runner, falls back to the main runner.
    auto sequence = Sequence::Create(context != nullptr && context->tweens != nullptr
                                         ? *context->tweens
                                         : Platform::Tween::TweenRunner::Main());
    owner.Own(sequence);
    return sequence;
}

void PlayUnlessPlaced(Platform::Engine::Node& owner, const std::shared_ptr<Sequence>& sequence) {
    auto* context = owner.Context();
    // Held until then: a caller may well drop the returned sequence and let it run by itself.
    auto play = [sequence] {
        // Each test rules out a sequence that someone else already controls or that has ended. The
        // elapsed time also catches one that was started and then paused, which must not be
        // resumed here.
        if (!sequence->IsPlaced() && sequence->IsActive() && !sequence->IsPlaying() &&
            sequence->Elapsed() == 0.0) {
            sequence->Play();
        }
    };
    if (context != nullptr && context->scheduler != nullptr) {
        // The node owns the scheduled call too, so the pending start is tied to the view's
        // lifetime.
        owner.Own(context->scheduler->Schedule(std::move(play)));
    } else {
        // With no scheduler there is nothing to wait for, so the check runs at once.
        play();
    }
}

std::shared_ptr<Sequence> CreateReturned(Platform::Engine::Node& owner) {
    // The start is scheduled before any step exists; callers append their steps right after this
    // returns, ahead of the deferred check.
    auto sequence = Create(owner);
    PlayUnlessPlaced(owner, sequence);
    return sequence;
}

}  // namespace Whitmoor::Scripts::Match::UI::ViewSequence
