#pragma once
// A timeline of tweens, pauses, callbacks and nested sequences, played by a TweenRunner one frame
// at a time. Build it completely, then Play it (or hand it to the animation queue). Main thread
// only.
//
// Timing: Append places an item at the current end; Join places it at the start of the previous
// step (the last Append, Join, Insert or AppendInterval); Insert places it at a given time;
// AppendInterval adds a pause at the end. Callbacks run in time order, those at the same time in
// the order they were added. At a callback's time, steps already under way are shown as they are
// at that time (a nested sequence's own callbacks at that time run first), and steps that begin at
// that time start after the callback, reading whatever it set.
//
// Playing: Play runs what sits at time 0 at once; a sequence with no length (nothing at all, or
// only callbacks) completes inside Play. Loops restart from the beginning (a loop count of -1
// loops forever). Kill stops it for good and reports the end through OnKill instead of
// OnComplete, so whoever waits for it (the animation queue) can move on.

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "Platform/Tween/Tweenable.h"

namespace Whitmoor::Platform::Tween {

class TweenRunner;

class Sequence final : public Tweenable {
public:
    static constexpr int Forever = -1;

    // The runner must outlive the sequence while it plays.
    static std::shared_ptr<Sequence> Create(TweenRunner& runner);
    // A sequence on the process-wide runner the frame loop drives.
    static std::shared_ptr<Sequence> Create();

    Sequence& Append(std::shared_ptr<Tweenable> item);
    Sequence& Join(std::shared_ptr<Tweenable> item);
    Sequence& Insert(float time, std::shared_ptr<Tweenable> item);
    Sequence& AppendInterval(float interval);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float time, std::function<void()> callback);
    // Plays `loops` rounds (at least 1), or without end for Forever.
    Sequence& SetLoops(int loops);
    // Replaces any earlier completion callback.
    Sequence& OnComplete(std::function<void()> callback);
    // Replaces any earlier kill callback.
    Sequence& OnKill(std::function<void()> callback);

    // Starts or resumes. Does nothing once complete or killed, or while held.
    void Play();
    // Taken by whoever decides when it plays (the animation queue): until Release, Play calls from
    // anyone else, such as a view that plays its own fades, do nothing.
    void Hold() { _held = true; }
    // Lifts the hold; does not play.
    void Release() { _held = false; }
    bool IsHeld() const { return _held; }
    // Holds the sequence where it is; Play resumes from there. A pause from one of its own
    // callbacks stops it at that callback's time.
    void Pause();
    // Stops for good (mid-frame too, from one of its own callbacks) and runs the kill callback.
    // Does nothing once complete or killed.
    void Kill();

    bool IsPlaying() const { return _playing; }
    bool IsComplete() const { return _complete; }
    bool IsKilled() const { return _killed; }
    // Neither complete nor killed.
    bool IsActive() const { return !_complete && !_killed; }

    // One round, in seconds.
    double LoopLength() const { return _length; }
    // All rounds; infinite when looping forever.
    double Length() const override;
    float Duration() const { return static_cast<float>(Length()); }
    // Time played so far across rounds.
    double Elapsed() const { return _position; }

    // Moves on by one frame; the runner calls it for playing sequences.
    void Advance(double deltaTime);

    void GoTo(double time) override;
    void Rewind() override;
    void Prepare(double offset, std::vector<double>& callbackTimes) override;

private:
    struct Step {
        double start;
        std::shared_ptr<Tweenable> item;
        double length = 0;  // fixed when the sequence starts
        bool done = false;
    };
    struct Callback {
        double time;
        std::function<void()> action;
    };

    explicit Sequence(TweenRunner& runner);
    Sequence& Place(double start, std::shared_ptr<Tweenable> item);
    void EnsureEditable() const;
    void Freeze();
    void MoveTo(double target);
    // Plays one round from `from` to `to`; false when a callback paused or killed the sequence.
    bool PlaySpan(double from, double to, bool fromInclusive, double roundStart);
    void ShowSteps(double time, bool includeStartingNow);
    void RewindRound();
    bool Interrupted() const;
    void Finish();

    TweenRunner* _runner;
    std::vector<Step> _steps;
    std::vector<Callback> _callbacks;
    // Times at which to stop within a round: own callbacks and those of nested sequences.
    std::vector<double> _stops;
    std::function<void()> _onComplete;
    std::function<void()> _onKill;
    double _length = 0;
    double _lastStepStart = 0;
    int _loops = 1;
    int _round = 0;
    double _position = 0;
    std::size_t _nextCallback = 0;
    bool _frozen = false;
    bool _begun = false;
    bool _playing = false;
    bool _complete = false;
    bool _killed = false;
    bool _held = false;

    friend class TweenRunner;
    bool _registered = false;
};

}  // namespace Whitmoor::Platform::Tween
