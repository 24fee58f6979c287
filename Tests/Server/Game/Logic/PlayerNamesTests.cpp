/*
 * Checks the cleaning of player names: outer white space is trimmed, the rest is measured in
 * UTF-16 units, and control or invisible characters are refused with an InvalidArgument error.
 * Inputs are written as UTF-8 bytes, so byte length and counted length differ for everything
 * beyond ASCII.
 */
#include <gtest/gtest.h>

#include "Server/Core/ApiError.h"
#include "Server/Game/PlayerNames.h"

namespace Whitmoor::Tests::Game {
namespace {

using Server::Game::PlayerNames;

// U+63A2, one UTF-16 unit; U+1F575, two.
const std::string Tan = "\xE6\x8E\xA2";
const std::string Sleuth = "\xF0\x9F\x95\xB5";

// Repeats whole strings, so a character of several bytes is never cut.
std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

struct NameCase {
    const char* Name;
    std::string Input;
    std::string Stored;  // empty: refused
};

class Names : public ::testing::TestWithParam<NameCase> {};

TEST_P(Names, AreTrimmedCountedInUtf16AndFreeOfControls) {
    const auto& c = GetParam();
    if (c.Stored.empty()) {
        try {
            PlayerNames::Normalize(c.Input);
            // FAIL returns from the test without throwing, so it cannot be mistaken for the
            // expected ApiError.
            FAIL() << "accepted " << c.Input;
        } catch (const Server::Core::ApiError& e) {
            EXPECT_EQ(e.Status, Server::Core::ErrorStatus::InvalidArgument);
        }
    } else {
        EXPECT_EQ(PlayerNames::Normalize(c.Input), c.Stored);
    }
}

// The limit is 16 units. Sixteen copies of Tan take 48 bytes yet fit, eight of Sleuth make 8 * 2 =
// 16 and fit, and nine make 18 and do not. A tab or newline is trimmed at the ends but refused
// inside. The ZeroWidthSpace literal is split in two because a hex escape takes in all hex digits
// that follow, and the c of "ck" is one.
INSTANTIATE_TEST_SUITE_P(
    Cases, Names,
    ::testing::Values(NameCase{"Plain", "Holmes", "Holmes"},
                      NameCase{"TrimmedBothEnds", "  \tWatson \n", "Watson"},
                      NameCase{"IdeographicSpaceTrimmed", "\xE3\x80\x80Lestrade\xE3\x80\x80", "Lestrade"},
                      NameCase{"SixteenUnits", "abcdefghijklmnop", "abcdefghijklmnop"},
                      NameCase{"SeventeenUnits", "abcdefghijklmnopq", ""},
                      NameCase{"SixteenJapaneseCharacters", Repeat(Tan, 16), Repeat(Tan, 16)},
                      NameCase{"SeventeenJapaneseCharacters", Repeat(Tan, 17), ""},
                      // A character outside the basic plane takes two UTF-16 units.
                      NameCase{"EightEmojiFit", Repeat(Sleuth, 8), Repeat(Sleuth, 8)},
                      NameCase{"NineEmojiDoNot", Repeat(Sleuth, 9), ""}, NameCase{"Empty", "", ""},
                      NameCase{"OnlySpaces", "   ", ""}, NameCase{"InnerTab", "Jack\tRipper", ""},
                      NameCase{"InnerNewline", "Jack\nRipper", ""},
                      NameCase{"DeleteCharacter", "Jack\x7F", ""},
                      NameCase{"RightToLeftOverride", "Jack\xE2\x80\xAE", ""},
                      NameCase{"ZeroWidthSpace",
                               "Ja\xE2\x80\x8B"
                               "ck",
                               ""},
                      NameCase{"BrokenUtf8", "Jack\xC3", ""}),
    [](const auto& info) { return std::string(info.param.Name); });

// Numbers are padded with zeros to four digits, so 7 becomes 0007.
TEST(PlayerNames, DefaultIsDetectiveWithFourDigits) {
    EXPECT_EQ(PlayerNames::MakeDefault(7), "Detective0007");
    EXPECT_EQ(PlayerNames::MakeDefault(4821), "Detective4821");
}

}  // namespace
}  // namespace Whitmoor::Tests::Game
