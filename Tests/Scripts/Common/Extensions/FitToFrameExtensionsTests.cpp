#include "Scripts/Common/Extensions/FitToFrameExtensions.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace Whitmoor::Tests {
namespace {

using Scripts::Common::Extensions::FixAspect;
using Scripts::Common::Extensions::PictureSize;

struct FitCase {
    const char* Name;
    PictureSize Picture;
    PictureSize Frame;
    PictureSize Expected;
    friend void PrintTo(const FitCase& c, std::ostream* os) { *os << c.Name; }
};

class FixAspectTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FixAspectTest, FitsWholeKeepingTheAspectRatio) {
    const auto& c = GetParam();
    const auto fitted = FixAspect(c.Picture, c.Frame);
    EXPECT_FLOAT_EQ(fitted.Width, c.Expected.Width);
    EXPECT_FLOAT_EQ(fitted.Height, c.Expected.Height);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, FixAspectTest,
    ::testing::Values(FitCase{"WideIntoSquareIsLimitedByWidth", {200, 100}, {100, 100}, {100, 50}},
                      FitCase{"TallIntoSquareIsLimitedByHeight", {100, 400}, {100, 100}, {25, 100}},
                      FitCase{"SmallIsEnlarged", {16, 9}, {320, 320}, {320, 180}},
                      FitCase{"SameAspectFillsTheFrame", {50, 25}, {200, 100}, {200, 100}},
                      FitCase{"NoAreaGivesNothing", {0, 100}, {100, 100}, {0, 0}}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace Whitmoor::Tests
