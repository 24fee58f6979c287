#pragma once
// Easing curves: progress 0..1 in, eased progress out (0 at 0 and 1 at 1; the Back curves
// overshoot in between, OutBack being the overshooting ease-out).

namespace Whitmoor::Platform::Tween {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InBack,
    OutBack,
    InOutBack,
};

// Progress outside 0..1 is clamped first.
float Evaluate(Ease ease, float t);

}  // namespace Whitmoor::Platform::Tween
