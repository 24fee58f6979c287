#pragma once
// The process-wide first-in-first-out queue of presentation sequences: each queued sequence plays
// only when the one before it has ended, in the order queued, so presentations never overlap.
// Lives for the whole process, across scenes. Main thread only (no locks).
//
// A sequence ends by completing or by being killed. A kill counts as completion: a scene that is
// unloaded kills its sequences, and the queue moves on to the next one at once, so it never
// stalls. A sequence killed while it still waits is taken out of the queue and never plays.
// Queuing takes over the sequence's completion and kill callbacks.

#include <deque>
#include <memory>

#include "Platform/Rx/Observable.h"
#include "Platform/Rx/Subject.h"
#include "Platform/Tween/Sequence.h"

namespace Whitmoor::Scripts::Common::Util {

class AnimationQueue {
public:
    // A queue of its own, for tests; the game uses Instance().
    AnimationQueue() = default;
    ~AnimationQueue();
    AnimationQueue(const AnimationQueue&) = delete;
    AnimationQueue& operator=(const AnimationQueue&) = delete;

    // The one queue of the process.
    static AnimationQueue& Instance();

    // Takes a freshly built sequence (not yet played), holds it paused until its turn (Play calls
    // from anyone else do nothing meanwhile) and starts it at once if nothing is playing. A sequence with no
    // length completes inside this call.
    void AddToQueue(const std::shared_ptr<Platform::Tween::Sequence>& sequence);

    // True each time a queued sequence starts; false when the last one has ended and the queue is
    // empty. No current value: a late subscriber hears only later changes.
    Platform::Rx::Observable<bool> IsPlayingQueueSubject() const {
        return _isPlayingQueueSubject.AsObservable();
    }
    bool IsPlayingQueue() const { return _isPlayingQueue; }
    // Sequences waiting behind the one playing.
    std::size_t WaitingCount() const { return _queue.size(); }

private:
    void PlayFirstCommandFromQueue();
    void CommandExecutionComplete(const Platform::Tween::Sequence* sequence);
    void Pump();

    std::deque<std::shared_ptr<Platform::Tween::Sequence>> _queue;
    std::shared_ptr<Platform::Tween::Sequence> _playing;
    bool _isPlayingQueue = false;
    bool _pumping = false;
    Platform::Rx::Subject<bool> _isPlayingQueueSubject;
};

}  // namespace Whitmoor::Scripts::Common::Util
