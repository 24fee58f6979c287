#include "Scripts/Common/Util/AnimationQueue.h"

#include <algorithm>
#include <stdexcept>

namespace Whitmoor::Scripts::Common::Util {

using Platform::Tween::Sequence;

AnimationQueue& AnimationQueue::Instance() {
    static AnimationQueue queue;
    return queue;
}

AnimationQueue::~AnimationQueue() {
    // Sequences may outlive a queue of a test; their callbacks must not reach it then.
    for (const auto& sequence : _queue) {
        sequence->OnComplete(nullptr).OnKill(nullptr);
    }
    if (_playing) {
        _playing->OnComplete(nullptr).OnKill(nullptr);
    }
}

void AnimationQueue::AddToQueue(const std::shared_ptr<Sequence>& sequence) {
    if (!sequence) {
        throw std::invalid_argument("AddToQueue needs a sequence");
    }
    // Held, so that whoever made it cannot start it early (a fading view plays its own fades).
    sequence->Pause();
    sequence->Hold();
    // Raw pointers in the callbacks: the sequence holds them, so capturing it would be a cycle.
    const Sequence* key = sequence.get();
    sequence->OnComplete([this, key] { CommandExecutionComplete(key); });
    sequence->OnKill([this, key] { CommandExecutionComplete(key); });
    if (!sequence->IsActive()) {
        return;
    }
    _queue.push_back(sequence);
    if (!_isPlayingQueue) {
        PlayFirstCommandFromQueue();
    }
}

void AnimationQueue::PlayFirstCommandFromQueue() {
    Pump();
}

void AnimationQueue::CommandExecutionComplete(const Sequence* sequence) {
    if (_playing && _playing.get() == sequence) {
        _playing.reset();
        Pump();
        return;
    }
    // Killed while waiting: it never plays.
    std::erase_if(_queue,
                  [sequence](const std::shared_ptr<Sequence>& waiting) { return waiting.get() == sequence; });
}

// Starts sequences until one keeps playing or the queue runs dry. A loop rather than recursion:
// sequences that end at once (empty ones) and sequences queued from a subscriber or a callback
// are all picked up here without growing the stack.
void AnimationQueue::Pump() {
    if (_pumping) {
        return;
    }
    _pumping = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{_pumping};
    for (;;) {
        if (!_playing && !_queue.empty()) {
            auto sequence = _queue.front();
            _queue.pop_front();
            _playing = sequence;
            _isPlayingQueue = true;
            _isPlayingQueueSubject.OnNext(true);
            // A subscriber may have killed it meanwhile, which already cleared _playing.
            if (_playing == sequence) {
                if (sequence->IsActive()) {
                    sequence->Release();
                    sequence->Play();
                } else {
                    _playing.reset();
                }
            }
            continue;
        }
        if (!_playing && _queue.empty() && _isPlayingQueue) {
            _isPlayingQueue = false;
            _isPlayingQueueSubject.OnNext(false);
            // A subscriber may have queued another sequence meanwhile.
            continue;
        }
        break;
    }
}

}  // namespace Whitmoor::Scripts::Common::Util
