#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include "Scripts/Common/Shell/ColorExtensions.h"

namespace Whitmoor::Tests {
namespace {

using Platform::Engine::Color;
using Scripts::Common::Shell::ToColor;

struct ColorCase {
    const char* Name;
    const char* Text;
    Color Expected;
    friend void PrintTo(const ColorCase& c, std::ostream* os) { *os << c.Name; }
};

class ToColorTest : public ::testing::TestWithParam<ColorCase> {};

TEST_P(ToColorTest, Parses) {
    const auto& c = GetParam();
    const Color color = ToColor(c.Text);
    EXPECT_FLOAT_EQ(color.r, c.Expected.r);
    EXPECT_FLOAT_EQ(color.g, c.Expected.g);
    EXPECT_FLOAT_EQ(color.b, c.Expected.b);
    EXPECT_FLOAT_EQ(color.a, c.Expected.a);
}

constexpr float Byte(int value) {
    return static_cast<float>(value) / 255.0f;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ToColorTest,
    ::testing::Values(
        ColorCase{"Rgb", "#FF8000", {1, Byte(128), 0, 1}},
        ColorCase{"RgbLowerHex", "#ff8000", {1, Byte(128), 0, 1}},
        ColorCase{"Rgba", "#10203040", {Byte(16), Byte(32), Byte(48), Byte(64)}},
        ColorCase{"Red", "red", {1, 0, 0, 1}}, ColorCase{"GreenIsHtmlGreen", "green", {0, Byte(128), 0, 1}},
        ColorCase{"Blue", "blue", {0, 0, 1, 1}}, ColorCase{"White", "white", {1, 1, 1, 1}},
        ColorCase{"Black", "black", {0, 0, 0, 1}}, ColorCase{"Yellow", "yellow", {1, 1, 0, 1}},
        ColorCase{"Cyan", "cyan", {0, 1, 1, 1}}, ColorCase{"Magenta", "magenta", {1, 0, 1, 1}},
        ColorCase{"Gray", "gray", {Byte(128), Byte(128), Byte(128), 1}},
        ColorCase{"Grey", "grey", {Byte(128), Byte(128), Byte(128), 1}},
        ColorCase{"NameAnyCase", "Red", {1, 0, 0, 1}}, ColorCase{"Clear", "clear", {0, 0, 0, 0}},
        ColorCase{"BadDigit", "#GG0000", {0, 0, 0, 0}}, ColorCase{"ShortHex", "#FFF", {0, 0, 0, 0}},
        ColorCase{"NoHash", "FF0000", {0, 0, 0, 0}}, ColorCase{"Empty", "", {0, 0, 0, 0}},
        ColorCase{"UnknownName", "reddish", {0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ToColorWarningTest, UnknownTextIsLoggedAsAWarning) {
    std::ostringstream log;
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(log);
    sink->set_pattern("%l|%v");
    auto previous = spdlog::default_logger();
    spdlog::set_default_logger(std::make_shared<spdlog::logger>("color-test", sink));

    ToColor("#12");
    ToColor("#123456");

    spdlog::set_default_logger(previous);
    EXPECT_EQ(log.str(), "warning|Unknown color code... #12\n") << "only the unparsable text is reported";
}

}  // namespace
}  // namespace Whitmoor::Tests
