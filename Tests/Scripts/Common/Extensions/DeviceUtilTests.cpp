#include "Scripts/Common/DeviceUtil.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace Whitmoor::Tests {
namespace {

using Scripts::Common::DeviceUtil;

struct DeviceCase {
    const char* Name;
    int Width;
    int Height;
    float Dpi;
    bool IsTablet;
    friend void PrintTo(const DeviceCase& c, std::ostream* os) { *os << c.Name; }
};

class DeviceUtilTest : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(DeviceUtilTest, TabletIsLessThanTwoToOneAndOverSixAndAHalfInches) {
    const auto& c = GetParam();
    EXPECT_EQ(DeviceUtil::IsTablet(c.Width, c.Height, c.Dpi), c.IsTablet);
    EXPECT_EQ(DeviceUtil::IsTablet(c.Height, c.Width, c.Dpi), c.IsTablet) << "orientation plays no part";
}

INSTANTIATE_TEST_SUITE_P(
    Devices, DeviceUtilTest,
    ::testing::Values(DeviceCase{"TenInchTablet", 2048, 1536, 264, true},          // 4:3, 9.7 in
                      DeviceCase{"TallPhone", 2532, 1170, 460, false},             // 2.16:1
                      DeviceCase{"WidePhoneSmallScreen", 1920, 1080, 440, false},  // 16:9, 5.0 in
                      DeviceCase{"JustUnderTwoToOne", 1999, 1000, 100, true},      // 22 in
                      DeviceCase{"ExactlyTwoToOne", 2000, 1000, 100, false},
                      DeviceCase{"DiagonalJustUnder", 389, 519, 100, false},  // 6.49 in
                      DeviceCase{"DiagonalJustOver", 391, 521, 100, true},    // 6.51 in
                      DeviceCase{"NoDpi", 2048, 1536, 0, false}, DeviceCase{"NoPixels", 0, 1536, 264, false}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace Whitmoor::Tests
