/*
 * Measures a scheduler tick against a stored start second and feeds the result into one subject.
 * The subject's last value doubles as the saved state: StartCountingDown reads it as the new count
 * time.
 */
#include "Scripts/Common/Util/CountDownTimer.h"

#include <chrono>
#include <cstdint>

#include "Platform/Rx/Operators/Timer.h"

namespace Whitmoor::Scripts::Common::Util {

namespace Rx = Platform::Rx;

namespace {

constexpr auto TickPeriod = std::chrono::milliseconds(100);

}  // namespace

CountDownTimer::CountDownTimer(float timeLimit, Rx::IScheduler& scheduler)
    : _timeLimit(timeLimit), _scheduler(scheduler), _timeLeft(-1.0f) {
    _timeLeft.OnNext(_timeLimit);
}

CountDownTimer::~CountDownTimer() {
    _timeObserver.Dispose();
}

Rx::Observable<float> CountDownTimer::CreateCountDownObservable(float countTime) const {
    return Rx::Timer(Rx::Duration::zero(), TickPeriod, _scheduler)
        .Select([this, countTime](std::int64_t) {
            // The subtraction stays in double until the end: with countTime 30 and _startPeriod
            // 100, a tick at 112.5 gives 17.5.
            const double elapsed = _scheduler.Clock().NowSeconds() - _startPeriod;
            return static_cast<float>(static_cast<double>(countTime) - elapsed);
        })
        .TakeWhile([](float remaining) { return remaining >= 0; });
}

void CountDownTimer::StartCountingDown() {
    StopCountingDown();
    if (_timeLeft.IsStopped()) {
        return;
    }
    // The last published value, so a resume can regain up to one tick.
    const float countTime = _timeLeft.Value();
    _startPeriod = _scheduler.Clock().NowSeconds();
    _isCounting = true;
    _timeObserver.Set(CreateCountDownObservable(countTime).Subscribe(
        [this](const float& remaining) { _timeLeft.OnNext(remaining); },
        [this] {
            // Cleared before OnCompleted, so whoever hears the completion already reads IsCounting
            // as false.
            _isCounting = false;
            _timeLeft.OnCompleted();
            _timeObserver.Clear();
        }));
}

void CountDownTimer::StopCountingDown() {
    _isCounting = false;
    _timeObserver.Clear();
}

void CountDownTimer::Reset() {
    StopCountingDown();
    _timeLeft.OnNext(_timeLimit);
}

}  // namespace Whitmoor::Scripts::Common::Util
