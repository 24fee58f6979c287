/*
 * Steps single tweens by hand with GoTo, without a runner, and checks the values they hand to
 * their setters. The time given is absolute, counted from the tween's start, and the first GoTo
 * also starts the tween. The cases cover plain, relative, snapped and zero-length value tweens,
 * the arc of a jump, and the text tweens, which call their setter only when the shown text
 * changes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Tween/JumpTween.h"
#include "Platform/Tween/NumberCountTween.h"
#include "Platform/Tween/TypedTextTween.h"
#include "Platform/Tween/ValueTween.h"

namespace Whitmoor::Platform::Tween {
namespace {

using glm::vec2;
using glm::vec3;

// A value type of the caller's own: tweens find its Lerp and Snap beside it.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
    Rgba operator+(const Rgba& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
};
// Does not clamp t, so a curve that overshoots can carry a channel past its end value.
Rgba Lerp(const Rgba& x, const Rgba& y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}
// Leaves the channels as they are; rounding them to whole numbers would turn fractions into 0 or
// 1.
Rgba Snap(const Rgba& c) {
    return c;
}

TEST(ValueTweenTest, StartsFromTheTargetsValueWhenItStartsNotWhenBuilt) {
    float value = 0;
    auto tween = ValueTween<float>::To([&] { return value; }, [&](float v) { value = v; }, 10.0f, 2.0f)
                     ->SetEase(Ease::Linear);
    value = 4;  // moved by something else after the tween was built
    // This first call reads the start value, 4, and fixes it. Halfway through, the tween is at 4 +
    // 6 * 0.5 = 7; a start read at build time would give 5.
    tween->GoTo(0);
    EXPECT_FLOAT_EQ(value, 4);
    tween->GoTo(1);
    EXPECT_FLOAT_EQ(value, 7);
    tween->GoTo(2);
    EXPECT_FLOAT_EQ(value, 10);
    tween->GoTo(5);
    EXPECT_FLOAT_EQ(value, 10) << "past its end a tween holds its target";
}

TEST(ValueTweenTest, ARelativeTweenMovesByItsEndValue) {
    vec3 position{1, 0, 10};
    auto tween =
        ValueTween<vec3>::To([&] { return position; }, [&](vec3 v) { position = v; }, vec3{0, 0, -10}, 2.0f)
            ->SetRelative()
            ->SetEase(Ease::OutSine);
    // The end value counts as an offset, so z ends at 10 - 10 = 0. Exact comparison works because
    // the curve is 1 at its end, whatever its shape.
    tween->GoTo(2);
    EXPECT_EQ(position, (vec3{1, 0, 0}));
}

TEST(ValueTweenTest, FromToAppliesItsEaseToEveryComponent) {
    Rgba color{1, 1, 1, 1};
    auto fade = ValueTween<Rgba>::FromTo(
                    Rgba{1, 1, 1, 0}, Rgba{1, 0, 0, 1}, [&](const Rgba& c) { color = c; }, 1.0f)
                    ->SetEase(Ease::OutCubic);
    fade->GoTo(0.5);
    // OutCubic at 0.5 is 0.875: alpha rises from 0 to 0.875 and green falls from 1 to 0.125, while
    // red has equal ends and stays at 1.
    EXPECT_FLOAT_EQ(color.r, 1);
    EXPECT_FLOAT_EQ(color.g, 0.125f);
    EXPECT_FLOAT_EQ(color.a, 0.875f);

    vec2 point;
    auto overshoot = ValueTween<vec2>::FromTo(
                         vec2{0, 0}, vec2{100, -20}, [&](vec2 v) { point = v; }, 1.0f)
                         ->SetEase(Ease::OutBack)
                         ->SetSnapping();
    overshoot->GoTo(0.5);
    EXPECT_EQ(point, (vec2{109, -22})) << "108.77 and -21.75, snapped to whole units";
}

TEST(ValueTweenTest, AZeroDurationTweenJumpsToItsEnd) {
    float value = 3;
    auto tween = ValueTween<float>::To([&] { return value; }, [&](float v) { value = v; }, 8.0f, 0.0f);
    // Elapsed time divided by duration would be 0 / 0 here, so a tween without length has to take
    // its end value directly.
    tween->GoTo(0);
    EXPECT_FLOAT_EQ(value, 8);
}

struct JumpCase {
    double time;
    vec3 expected;
};

TEST(JumpTweenTest, ArcsJumpPowerAboveThePathOncePerJumpAndLandsOnTheEnd) {
    vec3 position{0, 0, 0};
    auto jump = JumpTween<vec3>::Create([&] { return position; }, [&](vec3 v) { position = v; },
                                        vec3{4, 0, 2}, 1.0f, 2, 1.0f)
                    ->SetEase(Ease::Linear);
    // Two jumps in one second take half a second each, peaking at 0.25 and 0.75 and touching the
    // path at 0.5. At 0.625 the second jump is a quarter done, and its parabola gives 4 * 0.25 *
    // 0.75 = 0.75, while x and z move on evenly to 2.5 and 1.25.
    const std::vector<JumpCase> cases = {{0.0, {0, 0, 0}},     {0.25, {1, 1, 0.5f}},
                                         {0.5, {2, 0, 1}},     {0.625, {2.5f, 0.75f, 1.25f}},
                                         {0.75, {3, 1, 1.5f}}, {1.0, {4, 0, 2}}};
    for (const auto& c : cases) {
        jump->GoTo(c.time);
        EXPECT_NEAR(position.x, c.expected.x, 1e-5) << "at " << c.time;
        EXPECT_NEAR(position.y, c.expected.y, 1e-5) << "at " << c.time;
        EXPECT_NEAR(position.z, c.expected.z, 1e-5) << "at " << c.time;
    }
}

TEST(TypedTextTweenTest, RevealsWholeCharactersOfUtf8TextEachOnce) {
    std::vector<std::string> shown;
    auto typing = TypedTextTween::Create(
        "ab\xE6\x97\xA5\xE6\x9C\xAC", [&](const std::string& t) { shown.push_back(t); }, 1.0f);
    // The text is eight bytes long but has four characters, since the last two take three bytes
    // each; cutting by bytes would split them.
    EXPECT_EQ(typing->CharacterCount(), 4u);
    // With four characters in one second, the number shown is 4 * t rounded down: 0.25 and 0.3
    // both give one, 0.75 and 0.99 both give three. Eight calls therefore produce five texts.
    for (double t : {0.0, 0.1, 0.25, 0.3, 0.5, 0.75, 0.99, 1.0}) {
        typing->GoTo(t);
    }
    EXPECT_EQ(shown,
              std::vector<std::string>({"", "a", "ab", "ab\xE6\x97\xA5", "ab\xE6\x97\xA5\xE6\x9C\xAC"}))
        << "linear by default, never half a character";
}

TEST(NumberCountTweenTest, CountsThroughWholeNumbersWithAFormatter) {
    std::vector<std::string> shown;
    auto count = NumberCountTween::Create(
                     120, 80, [&](const std::string& t) { shown.push_back(t); }, 2.0f,
                     [](long long n) { return std::to_string(n) + "RP"; })
                     ->SetEase(Ease::Linear);
    // The count drops by 40 over 2 seconds, so 0.5 gives 120 - 10 = 110 and 1.0 gives 100. The
    // repeated 0.5 must not call the setter again.
    for (double t : {0.0, 0.5, 0.5, 1.0, 2.0}) {
        count->GoTo(t);
    }
    EXPECT_EQ(shown, std::vector<std::string>({"120RP", "110RP", "100RP", "80RP"}))
        << "each number is shown once";
}

}  // namespace
}  // namespace Whitmoor::Platform::Tween
