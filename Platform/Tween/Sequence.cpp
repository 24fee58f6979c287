/*
 * Builds a timeline, then plays it in spans between callback times. The building methods record
 * steps and callbacks and stretch _length; the first move freezes them into the sorted lists that
 * later moves rely on. The first Play, Advance and GoTo lead to MoveTo, which cuts the way to the
 * target into rounds, and PlaySpan cuts each round at its stops, showing steps and running
 * callbacks in turn. Nested sequences are moved through the same GoTo as tweens. Callbacks may
 * pause or kill the sequence, so PlaySpan checks after them whether to go on.
 */
#include "Platform/Tween/Sequence.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

#include "Platform/Tween/TweenRunner.h"

namespace Whitmoor::Platform::Tween {

namespace {

// Frame times are sums of deltas (0.1 + 0.1 + 0.1 is not 0.3) and durations arrive as floats
// (0.3f is not 0.3 either): a time within a microsecond below a callback or the end of a round
// counts as having reached it. Nothing in a presentation is timed that finely.
constexpr double TimeEpsilon = 1e-6;

}  // namespace

Sequence::Sequence(TweenRunner& runner) : _runner(&runner) {}

std::shared_ptr<Sequence> Sequence::Create(TweenRunner& runner) {
    return std::shared_ptr<Sequence>(new Sequence(runner));
}

std::shared_ptr<Sequence> Sequence::Create() {
    return Create(TweenRunner::Main());
}

void Sequence::EnsureEditable() const {
    if (_frozen) {
        throw std::logic_error("A sequence cannot change once it has started");
    }
}

Sequence& Sequence::Place(double start, std::shared_ptr<Tweenable> item) {
    EnsureEditable();
    if (!item) {
        throw std::invalid_argument("A sequence step needs a tween or a sequence");
    }
    if (auto* nested = dynamic_cast<Sequence*>(item.get())) {
        if (nested == this) {
            throw std::logic_error("A sequence cannot contain itself");
        }
        if (nested->_begun || nested->_playing || !nested->IsActive()) {
            throw std::logic_error("A sequence that has started cannot be nested");
        }
        // Its length is infinite, so the end of this sequence, where Append places the next item,
        // would be too.
        if (nested->_loops == Forever) {
            throw std::logic_error("A sequence that loops forever cannot be nested");
        }
    }
    item->Place();
    const double length = item->Length();
    _steps.push_back(Step{start, std::move(item)});
    _lastStepStart = start;
    _length = std::max(_length, start + length);
    return *this;
}

Sequence& Sequence::Append(std::shared_ptr<Tweenable> item) {
    return Place(_length, std::move(item));
}

Sequence& Sequence::Join(std::shared_ptr<Tweenable> item) {
    return Place(_lastStepStart, std::move(item));
}

Sequence& Sequence::Insert(float time, std::shared_ptr<Tweenable> item) {
    return Place(std::max(0.0, static_cast<double>(time)), std::move(item));
}

Sequence& Sequence::AppendInterval(float interval) {
    EnsureEditable();
    // A pause counts as a step for Join: after a 0.5 s tween and a 0.2 s pause, a joined item
    // starts at 0.5, along with the pause. Callbacks leave this mark alone.
    _lastStepStart = _length;
    _length += std::max(0.0, static_cast<double>(interval));
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    EnsureEditable();
    _callbacks.push_back(Callback{_length, std::move(callback)});
    return *this;
}

Sequence& Sequence::InsertCallback(float time, std::function<void()> callback) {
    EnsureEditable();
    const double at = std::max(0.0, static_cast<double>(time));
    _callbacks.push_back(Callback{at, std::move(callback)});
    _length = std::max(_length, at);
    return *this;
}

Sequence& Sequence::SetLoops(int loops) {
    EnsureEditable();
    _loops = loops == Forever ? Forever : std::max(1, loops);
    return *this;
}

Sequence& Sequence::OnComplete(std::function<void()> callback) {
    _onComplete = std::move(callback);
    return *this;
}

Sequence& Sequence::OnKill(std::function<void()> callback) {
    _onKill = std::move(callback);
    return *this;
}

double Sequence::Length() const {
    return _loops == Forever ? std::numeric_limits<double>::infinity() : _length * _loops;
}

void Sequence::Freeze() {
    _frozen = true;
    // PlaySpan walks the callbacks with a single index, which works only in time order.
    std::stable_sort(_callbacks.begin(), _callbacks.end(),
                     [](const Callback& a, const Callback& b) { return a.time < b.time; });
    _stops.clear();
    for (const auto& callback : _callbacks) {
        _stops.push_back(callback.time);
    }
    for (auto& step : _steps) {
        // Prepare freezes a nested sequence and adds its callback times to the stops, so that in a
        // long frame its callbacks and this sequence's own run in time order. The length is read
        // afterwards, when it can no longer change.
        step.item->Prepare(step.start, _stops);
        step.length = step.item->Length();
    }
    std::sort(_stops.begin(), _stops.end());
    // One stop serves all callbacks at its time.
    _stops.erase(std::unique(_stops.begin(), _stops.end()), _stops.end());
}

void Sequence::Prepare(double offset, std::vector<double>& callbackTimes) {
    if (!_frozen) {
        Freeze();
    }
    const int rounds = _loops == Forever ? 1 : _loops;
    for (int round = 0; round < rounds; ++round) {
        for (double stop : _stops) {
            // A nested sequence placed at 3 with two rounds of 2 s and a callback at 0.5 adds 3.5
            // and 5.5.
            callbackTimes.push_back(offset + round * _length + stop);
        }
    }
}

void Sequence::Play() {
    if (!IsActive() || _playing || _held) {
        return;
    }
    if (IsPlaced()) {
        throw std::logic_error("A nested sequence plays with the sequence that holds it");
    }
    auto self = std::static_pointer_cast<Sequence>(shared_from_this());
    _playing = true;
    _runner->Register(self);
    if (!_begun) {
        // _playing must be set by now, or Interrupted would end the first span at once. A resumed
        // sequence waits for the next Advance instead.
        MoveTo(0);
    }
}

void Sequence::Pause() {
    _playing = false;
}

void Sequence::Kill() {
    if (!IsActive()) {
        return;
    }
    // Keeps the sequence alive if the callback drops the last reference to it. The callback is
    // copied before the call because it may replace _onKill.
    auto self = shared_from_this();
    _killed = true;
    _playing = false;
    if (_onKill) {
        auto callback = _onKill;
        callback();
    }
}

void Sequence::Advance(double deltaTime) {
    if (_playing) {
        MoveTo(_position + std::max(0.0, deltaTime));
    }
}

void Sequence::GoTo(double time) {
    MoveTo(time);
}

void Sequence::Rewind() {
    _position = 0;
    _round = 0;
    // Makes the next move a first move again, so that callbacks at time 0 run in the new round of
    // the sequence around it. The frozen lists stay as they are.
    _begun = false;
    _complete = false;
    RewindRound();
}

void Sequence::RewindRound() {
    for (auto& step : _steps) {
        step.done = false;
        // A tween keeps the start value it read when first reached, so later rounds run from the
        // same value.
        step.item->Rewind();
    }
    _nextCallback = 0;
}

bool Sequence::Interrupted() const {
    // A nested sequence never has _playing set, as Play refuses it, so only a kill interrupts it.
    return _killed || (!IsPlaced() && !_playing);
}

void Sequence::MoveTo(double target) {
    if (!_frozen) {
        Freeze();
    }
    // A callback may drop the last reference held elsewhere (the animation queue moving on).
    auto self = shared_from_this();
    const bool firstMove = !_begun;
    _begun = true;

    if (_length <= 0) {
        // Nothing takes time: every round plays at once, on the first move (a forever loop once).
        if (firstMove) {
            const int rounds = _loops == Forever ? 1 : _loops;
            for (int round = 0; round < rounds; ++round) {
                if (round > 0) {
                    RewindRound();
                }
                _round = round;
                if (!PlaySpan(0, 0, true, 0)) {
                    return;
                }
            }
        }
        Finish();
        return;
    }

    const double total = Length();
    target = std::min(target, total);
    bool inclusive = firstMove;
    for (;;) {
        const double roundStart = _round * _length;
        const double from = _position - roundStart;
        double to = std::min(target - roundStart, _length);
        // Three frames of 0.1 s end about 1.2e-8 short of a length of 0.3f; snapping to the end
        // saves waiting for another frame.
        if (_length - to <= TimeEpsilon) {
            to = _length;
        } else if (auto next = std::upper_bound(_stops.begin(), _stops.end(), to);
                   next != _stops.end() && *next - to <= TimeEpsilon) {
            to = *next;
        }
        // An inclusive span may be empty: the first move goes from 0 to 0 and still has to run
        // what sits at 0.
        if (to > from || inclusive) {
            if (!PlaySpan(from, to, inclusive, roundStart)) {
                return;
            }
        }
        // A target behind the current position plays nothing and moves nothing back; only Rewind
        // does that.
        _position = std::max(_position, roundStart + to);
        const bool lastRound = _loops != Forever && _round + 1 >= _loops;
        // Carries the rest of a frame into the next round: with 1 s rounds, going from 0.9 to 1.2
        // plays 0.9 to 1, rewinds, then plays 0 to 0.2.
        if (to >= _length && !lastRound && target + TimeEpsilon >= roundStart + _length) {
            ++_round;
            _position = _round * _length;
            RewindRound();
            inclusive = true;
            continue;
        }
        break;
    }
    if (_loops != Forever && _position >= total) {
        Finish();
    }
}

bool Sequence::PlaySpan(double from, double to, bool fromInclusive, double roundStart) {
    // The previous span already handled a stop at its own end, so a continuing span starts just
    // after it.
    auto stop = fromInclusive ? std::lower_bound(_stops.begin(), _stops.end(), from)
                              : std::upper_bound(_stops.begin(), _stops.end(), from);
    for (; stop != _stops.end() && *stop <= to; ++stop) {
        const double at = *stop;
        // Steps under way first, so callbacks see them as they are at this time; steps that begin
        // now start after the callbacks, so they read what the callbacks set.
        ShowSteps(at, false);
        while (!Interrupted() && _nextCallback < _callbacks.size() && _callbacks[_nextCallback].time <= at) {
            // The index moves on before the call, so a callback that pauses the sequence does not
            // run again on resume. The reference stays valid because a frozen sequence accepts no
            // more callbacks.
            const auto& callback = _callbacks[_nextCallback++];
            if (callback.action) {
                callback.action();
            }
        }
        if (Interrupted()) {
            // MoveTo returns without updating the position, so it is recorded here for Play to
            // resume from.
            _position = roundStart + at;
            return false;
        }
    }
    // Also starts the steps left out at the stops, now that the callbacks there have run. A nested
    // sequence's callback can interrupt this one here as well.
    ShowSteps(to, true);
    if (Interrupted()) {
        _position = roundStart + to;
        return false;
    }
    return true;
}

void Sequence::ShowSteps(double time, bool includeStartingNow) {
    for (auto& step : _steps) {
        if (step.done || step.start > time || (!includeStartingNow && step.start == time)) {
            continue;
        }
        const double local = time - step.start;
        // Capped so that a frame going past the end still shows the exact final value: a step from
        // 1 to 1.5 seen at 1.7 is moved to 0.5, then marked done and left alone until the next
        // round.
        step.item->GoTo(std::min(local, step.length));
        if (local >= step.length) {
            step.done = true;
        }
    }
}

void Sequence::Finish() {
    if (!IsActive()) {
        return;
    }
    // Set before the callback, so it sees a completed sequence and a Play or Kill from inside it
    // does nothing.
    _complete = true;
    _playing = false;
    if (_onComplete) {
        auto callback = _onComplete;
        callback();
    }
}

}  // namespace Whitmoor::Platform::Tween
