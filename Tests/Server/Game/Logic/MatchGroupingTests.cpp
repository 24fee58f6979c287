#include <gtest/gtest.h>

#include "Server/Game/MatchGrouping.h"

namespace Whitmoor::Tests::Game {
namespace {

using Server::Game::MatchGrouping;
using namespace std::chrono_literals;

struct GroupingCase {
    const char* Name;
    std::vector<std::pair<int, int>> Waiting;  // (rating, seconds waited), oldest first
    std::vector<std::vector<std::size_t>> Groups;
};

class Grouping : public ::testing::TestWithParam<GroupingCase> {};

TEST_P(Grouping, GroupsOldestFirstByCloseness) {
    std::vector<MatchGrouping::Candidate> candidates;
    for (const auto& [rating, seconds] : GetParam().Waiting) {
        candidates.push_back({rating, std::chrono::seconds(seconds)});
    }
    const MatchGrouping::Rules rules{20s, 40s, 200, 20};
    EXPECT_EQ(MatchGrouping::Group(candidates, rules), GetParam().Groups);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Grouping,
    ::testing::Values(
        GroupingCase{
            "SixGroupAtOnce", {{0, 1}, {0, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}, {{0, 1, 2, 3, 4, 5}}},
        GroupingCase{"FiveWaitUntilTwentySeconds", {{0, 19}, {0, 5}, {0, 5}, {0, 5}, {0, 5}}, {}},
        GroupingCase{"FiveAfterTwentySeconds", {{0, 20}, {0, 5}, {0, 5}, {0, 5}, {0, 5}}, {{0, 1, 2, 3, 4}}},
        GroupingCase{"FourWaitUntilFortySeconds", {{0, 39}, {0, 5}, {0, 5}, {0, 5}}, {}},
        GroupingCase{"FourAfterFortySeconds", {{0, 40}, {0, 5}, {0, 5}, {0, 5}}, {{0, 1, 2, 3}}},
        GroupingCase{"SevenMakeSixAndOneWaits",
                     {{0, 9}, {0, 8}, {0, 7}, {0, 6}, {0, 5}, {0, 4}, {0, 3}},
                     {{0, 1, 2, 3, 4, 5}}},
        GroupingCase{"ClosestRatingsJoinTheOldest",
                     {{500, 1}, {0, 1}, {480, 1}, {530, 1}, {490, 1}, {900, 1}, {510, 1}, {505, 1}},
                     {{0, 7, 4, 6, 2, 3}}},
        GroupingCase{"FarRatingsWaitUntilTheWindowWidens",
                     {{0, 1}, {1000, 1}, {1000, 1}, {1000, 1}, {1000, 1}, {1000, 1}},
                     {}},
        GroupingCase{"TheWindowWidensWithWaiting",
                     {{0, 41}, {1000, 1}, {1000, 1}, {1000, 1}, {1000, 1}, {1000, 1}},
                     {{0, 1, 2, 3, 4, 5}}}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace Whitmoor::Tests::Game
