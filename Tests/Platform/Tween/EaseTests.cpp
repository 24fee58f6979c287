/*
 * Compares the easing curves with known values, then checks that they all start at 0 and end at 1.
 * The first part is a table with one test per row, the second a loop over the enum. Halfway points
 * tell the In and Out forms apart, and quarter points pick out one half of an InOut curve.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/Tween/Ease.h"

namespace Whitmoor::Platform::Tween {
namespace {

// The name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores.
struct EaseCase {
    std::string name;
    Ease ease;
    float t;
    float expected;
};

class EaseValueTest : public testing::TestWithParam<EaseCase> {};

// InOutQuad at 0.25 is 2 * 0.25 * 0.25 = 0.125, mirrored at 0.75 as 0.875. Without clamping,
// OutCubic at 1.5 would give 1.125, not 1.
TEST_P(EaseValueTest, MatchesTheCurvesKnownValue) {
    const auto& c = GetParam();
    EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5);
}

// Reference values worked out from the curves' closed forms.
INSTANTIATE_TEST_SUITE_P(
    Known, EaseValueTest,
    testing::Values(
        EaseCase{"Linear", Ease::Linear, 0.25f, 0.25f}, EaseCase{"InSine", Ease::InSine, 0.5f, 0.29289322f},
        EaseCase{"OutSine", Ease::OutSine, 0.5f, 0.70710678f},
        EaseCase{"InOutSine", Ease::InOutSine, 0.25f, 0.14644661f},
        EaseCase{"InQuad", Ease::InQuad, 0.5f, 0.25f}, EaseCase{"OutQuad", Ease::OutQuad, 0.5f, 0.75f},
        EaseCase{"InOutQuadFirstHalf", Ease::InOutQuad, 0.25f, 0.125f},
        EaseCase{"InOutQuadSecondHalf", Ease::InOutQuad, 0.75f, 0.875f},
        EaseCase{"InCubic", Ease::InCubic, 0.5f, 0.125f}, EaseCase{"OutCubic", Ease::OutCubic, 0.5f, 0.875f},
        EaseCase{"InOutCubic", Ease::InOutCubic, 0.25f, 0.0625f},
        EaseCase{"InQuart", Ease::InQuart, 0.5f, 0.0625f},
        EaseCase{"OutQuart", Ease::OutQuart, 0.5f, 0.9375f},
        EaseCase{"InOutQuart", Ease::InOutQuart, 0.25f, 0.03125f},
        EaseCase{"InQuint", Ease::InQuint, 0.5f, 0.03125f},
        EaseCase{"OutQuint", Ease::OutQuint, 0.5f, 0.96875f},
        EaseCase{"InOutQuint", Ease::InOutQuint, 0.75f, 0.984375f},
        EaseCase{"InExpo", Ease::InExpo, 0.5f, 0.03125f}, EaseCase{"OutExpo", Ease::OutExpo, 0.5f, 0.96875f},
        EaseCase{"InOutExpo", Ease::InOutExpo, 0.25f, 0.015625f},
        EaseCase{"InBackDipsBelowZero", Ease::InBack, 0.5f, -0.0876975f},
        EaseCase{"OutBackOvershoots", Ease::OutBack, 0.5f, 1.0876975f},
        EaseCase{"InOutBack", Ease::InOutBack, 0.25f, -0.0996818f},
        EaseCase{"ProgressBeyondTheEndIsClamped", Ease::OutCubic, 1.5f, 1.0f},
        EaseCase{"ProgressBeforeTheStartIsClamped", Ease::InCubic, -0.5f, 0.0f}),
    [](const testing::TestParamInfo<EaseCase>& info) { return info.param.name; });

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOne) {
    // Relies on the enum values being contiguous, with Linear first and InOutBack last; a curve
    // added outside that range would not be tested.
    for (int i = static_cast<int>(Ease::Linear); i <= static_cast<int>(Ease::InOutBack); ++i) {
        const auto ease = static_cast<Ease>(i);
        // InExpo follows 2^(10(t - 1)), which is still about 0.001 at t = 0, so the exponential
        // curves need their ends set exactly to pass.
        EXPECT_NEAR(Evaluate(ease, 0.0f), 0.0f, 1e-6) << "ease " << i;
        EXPECT_NEAR(Evaluate(ease, 1.0f), 1.0f, 1e-6) << "ease " << i;
    }
}

}  // namespace
}  // namespace Whitmoor::Platform::Tween
