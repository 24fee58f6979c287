#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "Scripts/Common/Extensions/EnumExtensions.h"
#include "Scripts/Common/Extensions/StringToEnumExtensions.h"
#include "Scripts/Common/WhitmoorException.h"

namespace Whitmoor::Tests {
namespace {

using namespace Scripts::Common::Extensions;
using Scripts::Common::Constants;
using Scripts::Common::WhitmoorException;
using Scripts::Title::Common::Rules;

// Every value with its stored string: writing then parsing must give the value back.
TEST(EnumExtensionsTest, StoredStringsRoundTrip) {
    const std::pair<Constants::MatchType, const char*> matchTypes[] = {
        {Constants::MatchType::Rank, "Rank"},
        {Constants::MatchType::Room, "Room"},
        {Constants::MatchType::Solo, "Solo"},
        {Constants::MatchType::Tutorial, "Tutorial"},
        {Constants::MatchType::Replay, "Replay"}};
    for (const auto& [value, text] : matchTypes) {
        EXPECT_EQ(GetDescription(value), text);
        EXPECT_EQ(GetMatchType(text), value) << text;
    }
    const std::pair<Constants::MatchPhase, const char*> phases[] = {
        {Constants::MatchPhase::Midday, "Midday"},
        {Constants::MatchPhase::Night, "Night"},
        {Constants::MatchPhase::ProvisionalVote, "ProvisionalVote"},
        {Constants::MatchPhase::FinalVote, "FinalVote"},
        {Constants::MatchPhase::Result, "Result"}};
    for (const auto& [value, text] : phases) {
        EXPECT_EQ(GetDescription(value), text);
        EXPECT_EQ(GetMatchPhase(text), value) << text;
    }
    const std::pair<Constants::IdentityType, const char*> identities[] = {
        {Constants::IdentityType::Detective, "Detective"},
        {Constants::IdentityType::Jack, "Jack"},
        {Constants::IdentityType::Maniacs, "Maniacs"}};
    for (const auto& [value, text] : identities) {
        EXPECT_EQ(GetDescription(value), text);
        EXPECT_EQ(GetIdentityType(std::string(text)), value) << text;
    }
    const std::pair<Rules::MapType, const char*> maps[] = {
        {Rules::MapType::Map4A, "4A"}, {Rules::MapType::Map5A, "5A"}, {Rules::MapType::Map6A, "6A"},
        {Rules::MapType::Map6B, "6B"}, {Rules::MapType::Map6C, "6C"}, {Rules::MapType::Map6D, "6D"},
        {Rules::MapType::Map6E, "6E"}, {Rules::MapType::Map6F, "6F"}};
    for (const auto& [value, text] : maps) {
        EXPECT_EQ(GetDescription(value), text);
        EXPECT_EQ(GetMapType(text), value) << text;
    }
}

TEST(EnumExtensionsTest, DescriptionsThatDifferFromTheNames) {
    EXPECT_EQ(GetDescription(Constants::Platform::IOS), "ios");
    EXPECT_EQ(GetDescription(Constants::Platform::Android), "android");
    EXPECT_EQ(GetDescription(Constants::SideType::Detective), "Detective");
    EXPECT_EQ(GetDescription(Constants::SideType::Jack), "Jack");
    EXPECT_EQ(GetDescription(Rules::NumPlayersType::Players5), "Players5")
        << "no stored string: its own name";
}

TEST(EnumExtensionsTest, OnlyRankAndRoomAreOnline) {
    EXPECT_TRUE(Constants::IsOnlineMatchType(Constants::MatchType::Rank));
    EXPECT_TRUE(Constants::IsOnlineMatchType(Constants::MatchType::Room));
    EXPECT_FALSE(Constants::IsOnlineMatchType(Constants::MatchType::Solo));
    EXPECT_FALSE(Constants::IsOnlineMatchType(Constants::MatchType::Tutorial));
    EXPECT_FALSE(Constants::IsOnlineMatchType(Constants::MatchType::Replay));
}

struct ParseFailureCase {
    const char* Name;
    void (*Parse)();
    const char* Message;
    friend void PrintTo(const ParseFailureCase& c, std::ostream* os) { *os << c.Name; }
};

class ParseFailureTest : public ::testing::TestWithParam<ParseFailureCase> {};

TEST_P(ParseFailureTest, CorruptStringsFailWithoutADefault) {
    try {
        GetParam().Parse();
        FAIL() << "expected: " << GetParam().Message;
    } catch (const WhitmoorException& error) {
        EXPECT_STREQ(error.what(), GetParam().Message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Strings, ParseFailureTest,
    ::testing::Values(
        ParseFailureCase{"PhaseLowerCase", [] { GetMatchPhase("midday"); },
                         "Unknown MatchPhase value \"midday\""},
        ParseFailureCase{"PhaseNull", [] { GetMatchPhase(static_cast<const char*>(nullptr)); },
                         "MatchPhase value is null"},
        ParseFailureCase{"PhaseEmpty", [] { GetMatchPhase(""); }, "Unknown MatchPhase value \"\""},
        ParseFailureCase{"TypeNumber", [] { GetMatchType("0"); }, "Unknown MatchType value \"0\""},
        ParseFailureCase{"TypeNull", [] { GetMatchType(static_cast<const char*>(nullptr)); },
                         "MatchType value is null"},
        ParseFailureCase{"TypeTrailingSpace", [] { GetMatchType("Rank "); },
                         "Unknown MatchType value \"Rank \""},
        ParseFailureCase{"IdentityWrongCase", [] { GetIdentityType("jack"); },
                         "Unknown IdentityType value \"jack\""},
        ParseFailureCase{"IdentityNull", [] { GetIdentityType(static_cast<const char*>(nullptr)); },
                         "IdentityType value is null"},
        ParseFailureCase{"MapWithPrefix", [] { GetMapType("Map6B"); }, "Unknown MapType value \"Map6B\""},
        ParseFailureCase{"MapLowerCase", [] { GetMapType("6b"); }, "Unknown MapType value \"6b\""},
        ParseFailureCase{"MapNull", [] { GetMapType(static_cast<const char*>(nullptr)); },
                         "MapType value is null"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace Whitmoor::Tests
