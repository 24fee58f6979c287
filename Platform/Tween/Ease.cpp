/*
 * Turns clamped progress into eased progress, in double precision until the final conversion to
 * float. Evaluate picks the formula; out-curves are in-curves mirrored through 1 - f(1 - t), and
 * most in-out curves come from InOut, so a change to an in-curve helper reaches its relatives too.
 */
#include "Platform/Tween/Ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Whitmoor::Platform::Tween {

namespace {

constexpr double Pi = std::numbers::pi;
// The customary overshoot of the Back curves (about 10 % past the target).
constexpr double BackOvershoot = 1.70158;
// InOut halves the curve it is given, so a dip of about 0.2 is needed here to leave about 0.1 in
// the result.
constexpr double BackInOutOvershoot = BackOvershoot * 1.525;

// In-out from an in-curve: the first half runs the in-curve at double speed, the second half
// mirrors it.
template <class In>
double InOut(double t, In in) {
    // With a quadratic in-curve, t = 0.75 gives 1 - 0.5² / 2 = 0.875. Both halves meet at 0.5,
    // provided that in(1) is 1.
    return t < 0.5 ? in(2 * t) / 2 : 1 - in(2 - 2 * t) / 2;
}

double Power(double t, int n) {
    return std::pow(t, n);
}

// The power of the polynomial curves.
int Degree(Ease ease) {
    switch (ease) {
        case Ease::InQuad:
        case Ease::OutQuad:
        case Ease::InOutQuad:
            return 2;
        case Ease::InCubic:
        case Ease::OutCubic:
        case Ease::InOutCubic:
            return 3;
        case Ease::InQuart:
        case Ease::OutQuart:
        case Ease::InOutQuart:
            return 4;
        // The Quint curves land here; Evaluate passes no other remaining curve.
        default:
            return 5;
    }
}

double InBack(double t) {
    // Below zero until t is about 0.63, then up to 1, so OutBack's mirror image rises above 1
    // before settling.
    return (BackOvershoot + 1) * t * t * t - BackOvershoot * t * t;
}

double InBackWide(double t) {
    return (BackInOutOvershoot + 1) * t * t * t - BackInOutOvershoot * t * t;
}

}  // namespace

float Evaluate(Ease ease, float progress) {
    const double t = std::clamp(static_cast<double>(progress), 0.0, 1.0);
    double v = t;
    switch (ease) {
        case Ease::Linear:
            v = t;
            break;
        case Ease::InSine:
            v = 1 - std::cos(t * Pi / 2);
            break;
        case Ease::OutSine:
            v = std::sin(t * Pi / 2);
            break;
        case Ease::InOutSine:
            v = (1 - std::cos(Pi * t)) / 2;
            break;
        case Ease::InQuad:
        case Ease::InCubic:
        case Ease::InQuart:
        case Ease::InQuint:
            v = Power(t, Degree(ease));
            break;
        case Ease::OutQuad:
        case Ease::OutCubic:
        case Ease::OutQuart:
        case Ease::OutQuint:
            v = 1 - Power(1 - t, Degree(ease));
            break;
        case Ease::InOutQuad:
        case Ease::InOutCubic:
        case Ease::InOutQuart:
        case Ease::InOutQuint: {
            const int n = Degree(ease);
            v = InOut(t, [n](double x) { return Power(x, n); });
            break;
        }
        case Ease::InExpo:
            // The power alone gives 2^-10, about 0.001, at t = 0, so the end is pinned to an exact
            // 0; the other Expo curves pin their ends likewise.
            v = t == 0 ? 0 : std::pow(2, 10 * t - 10);
            break;
        case Ease::OutExpo:
            v = t == 1 ? 1 : 1 - std::pow(2, -10 * t);
            break;
        case Ease::InOutExpo:
            v = t == 0 ? 0 : t == 1 ? 1 : InOut(t, [](double x) { return std::pow(2, 10 * x - 10); });
            break;
        case Ease::InBack:
            v = InBack(t);
            break;
        case Ease::OutBack:
            v = 1 - InBack(1 - t);
            break;
        case Ease::InOutBack:
            v = InOut(t, InBackWide);
            break;
    }
    return static_cast<float>(v);
}

}  // namespace Whitmoor::Platform::Tween
