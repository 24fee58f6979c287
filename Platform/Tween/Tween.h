#pragma once
// A change of one value over a duration with an ease; subclasses say how progress becomes a value
// and write it through a setter, so a tween knows nothing of the object it animates.

#include <algorithm>
#include <memory>

#include "Platform/Tween/Ease.h"
#include "Platform/Tween/Tweenable.h"

namespace Whitmoor::Platform::Tween {

class Tween : public Tweenable {
public:
    // Gentle ease-out unless a tween says otherwise.
    static constexpr Ease DefaultEase = Ease::OutQuad;

    double Length() const override { return _duration; }
    float Duration() const { return static_cast<float>(_duration); }
    Ease GetEase() const { return _ease; }

    void GoTo(double time) override {
        if (!_started) {
            _started = true;
            OnStart();
        }
        // A tween of no duration jumps straight to its end.
        const double linear = _duration > 0 ? std::clamp(time / _duration, 0.0, 1.0) : 1.0;
        const auto progress = static_cast<float>(linear);
        Apply(progress, Evaluate(_ease, progress));
    }

protected:
    explicit Tween(float duration) : _duration(std::max(0.0f, duration)) {}

    // Reads start values (the first time the tween is reached).
    virtual void OnStart() {}
    // `linear` is the share of the duration gone by, `eased` the value of the ease there.
    virtual void Apply(float linear, float eased) = 0;

    Ease _ease = DefaultEase;
    bool _snapping = false;

private:
    double _duration;
    bool _started = false;
};

// The chainable settings shared by the concrete tweens: tween->SetEase(Ease::OutBack)->...
template <class Self>
class TweenOf : public Tween {
public:
    std::shared_ptr<Self> SetEase(Ease ease) {
        _ease = ease;
        return Me();
    }
    // Rounds values to whole units (pixels).
    std::shared_ptr<Self> SetSnapping(bool snapping = true) {
        _snapping = snapping;
        return Me();
    }

protected:
    using Tween::Tween;
    std::shared_ptr<Self> Me() { return std::static_pointer_cast<Self>(shared_from_this()); }
};

}  // namespace Whitmoor::Platform::Tween
