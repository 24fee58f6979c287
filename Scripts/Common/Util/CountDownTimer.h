#pragma once
// A restartable count-down (a turn's time limit, the matchmaking join window): publishes the
// seconds left about ten times a second on the main thread and completes TimeLeft when the time is
// used up. Owned by whoever created it; main thread only.
//
// The time left is computed from the scheduler's real-time clock, not by counting ticks, so late
// or dropped ticks (a busy frame, the app in the background) never stretch the count-down.
// Completion is final: a finished timer publishes nothing more; a new count-down needs a new timer.

#include "Platform/Rx/BehaviorSubject.h"
#include "Platform/Rx/IScheduler.h"
#include "Platform/Rx/Observable.h"
#include "Platform/Rx/SerialDisposable.h"

namespace Whitmoor::Scripts::Common::Util {

class CountDownTimer {
public:
    // Publishes the limit as TimeLeft at once; does not start counting. Ticks run on the scene's
    // scheduler, which must outlive the timer.
    CountDownTimer(float timeLimit, Platform::Rx::IScheduler& scheduler);
    ~CountDownTimer();
    CountDownTimer(const CountDownTimer&) = delete;
    CountDownTimer& operator=(const CountDownTimer&) = delete;

    float TimeLimit() const { return _timeLimit; }

    // Seconds left: hands the current value to each new subscriber at once, then every change;
    // completes when the time is up.
    Platform::Rx::Observable<float> TimeLeft() const { return _timeLeft.AsObservable(); }
    float CurrentTimeLeft() const { return _timeLeft.Value(); }
    bool IsCounting() const { return _isCounting; }
    bool IsCompleted() const { return _timeLeft.IsStopped(); }

    // Stops any running count-down, then counts down from the current TimeLeft (so a stopped
    // timer resumes where it stopped, and a reset one starts from the full limit).
    void StartCountingDown();
    // Cancels the running count-down; TimeLeft keeps its last value and does not complete.
    void StopCountingDown();
    // Stops, then publishes the limit as TimeLeft.
    void Reset();

    // The tick sequence behind StartCountingDown: a tick at once and every 100 ms after, each the
    // count time minus the time since the count-down started, ending (unsent) at the first
    // negative one. Valid while this timer lives.
    Platform::Rx::Observable<float> CreateCountDownObservable(float countTime) const;

private:
    float _timeLimit;
    Platform::Rx::IScheduler& _scheduler;
    Platform::Rx::BehaviorSubject<float> _timeLeft;
    // Seconds on the scheduler's clock at which the running count-down started.
    double _startPeriod = 0;
    Platform::Rx::SerialDisposable _timeObserver;
    bool _isCounting = false;
};

}  // namespace Whitmoor::Scripts::Common::Util
