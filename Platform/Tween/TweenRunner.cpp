/*
 * Keeps playing sequences alive and moves each one on once per frame. Play registers a sequence
 * here, Update advances it, and the sweep afterwards lets go of those that paused or ended; a
 * resumed one registers again.
 */
#include "Platform/Tween/TweenRunner.h"

#include <algorithm>

#include "Platform/Tween/Sequence.h"

namespace Whitmoor::Platform::Tween {

TweenRunner& TweenRunner::Main() {
    static TweenRunner runner;
    return runner;
}

void TweenRunner::Register(const std::shared_ptr<Sequence>& sequence) {
    // A pause and a resume between two sweeps leave the sequence listed; a second entry would
    // advance it twice per frame.
    if (!sequence->_registered) {
        sequence->_registered = true;
        _sequences.push_back(sequence);
    }
}

void TweenRunner::DropStopped() {
    std::erase_if(_sequences, [](const std::shared_ptr<Sequence>& sequence) {
        if (sequence->IsPlaying()) {
            return false;
        }
        sequence->_registered = false;
        return true;
    });
}

void TweenRunner::Update(double deltaTime) {
    // Only the sequences there when the frame began; the list may grow while they run.
    const auto count = _sequences.size();
    for (std::size_t i = 0; i < count; ++i) {
        // A callback that starts another sequence can reallocate the list, so this holds its own
        // reference.
        auto sequence = _sequences[i];
        sequence->Advance(deltaTime);
    }
    DropStopped();
}

std::size_t TweenRunner::PlayingCount() const {
    return static_cast<std::size_t>(std::count_if(
        _sequences.begin(), _sequences.end(), [](const auto& sequence) { return sequence->IsPlaying(); }));
}

void TweenRunner::KillAll() {
    // Works on a copy, as kill callbacks may start new sequences; those are not killed and stay
    // registered.
    auto sequences = _sequences;
    for (const auto& sequence : sequences) {
        sequence->Kill();
    }
    DropStopped();
}

}  // namespace Whitmoor::Platform::Tween
