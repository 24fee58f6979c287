/*
 * Checks how waiting players are split into groups of six, five or four. Candidates go in with the
 * longest waiting first, and the groups come back as indices into that list, so both the order of
 * the input and the order inside a group matter. The table covers waiting times, rating distance
 * and ties; two further tests cover the limit on groups per call and a crowd of thousands.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "Server/Game/MatchGrouping.h"

namespace Whitmoor::Tests::Game {
namespace {

using Server::Game::MatchGrouping;
using namespace std::chrono_literals;

// Groups lists the expected indices in the order they are picked: the player the group is built
// around, then the others by rating distance. An empty list means that everyone goes on waiting.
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
    // Five may play once the longest waiting has waited 20 seconds, four after 40. The rating
    // window starts at 200 and widens by 20 for each second waited.
    const MatchGrouping::Rules rules{20s, 40s, 200, 20};
    EXPECT_EQ(MatchGrouping::Group(candidates, rules), GetParam().Groups);
}

// Time limits are inclusive and count for the oldest player alone: 19 seconds is too short and 20
// is enough, though the others waited 5. In ClosestRatingsJoinTheOldest the distances from 500 are
// 5, 10, 10, 20 and 30, which gives 7, 4, 6, 2, 3; on a tie the longer waiting goes first. After 1
// second the window is 220, so a player 1000 away is passed over if six others fit together; after
// 41 it is 1020 and takes them in. With no close six, the oldest still gets the nearest five.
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
        GroupingCase{"FarRatingsStillMakeSixAtOnce",
                     {{0, 1}, {1000, 1}, {1000, 1}, {1000, 1}, {1000, 1}, {1000, 1}},
                     {{0, 1, 2, 3, 4, 5}}},
        GroupingCase{"OneOutsideTheWindowStillMakesSix",
                     {{0, 1}, {300, 1}, {300, 1}, {300, 1}, {300, 1}, {300, 1}},
                     {{0, 1, 2, 3, 4, 5}}},
        GroupingCase{"SevenPreferTheSixWithinTheWindow",
                     {{0, 1}, {1000, 1}, {1000, 1}, {1000, 1}, {1000, 1}, {1000, 1}, {1000, 1}},
                     {{1, 2, 3, 4, 5, 6}}},
        GroupingCase{"TheWindowWidensWithWaiting",
                     {{0, 41}, {1000, 1}, {1000, 1}, {1000, 1}, {1000, 1}, {1000, 1}, {1000, 1}},
                     {{0, 1, 2, 3, 4, 5}}},
        GroupingCase{"TwelveMakeTwoCloseSixes",
                     {{0, 9},
                      {1000, 9},
                      {0, 8},
                      {1000, 8},
                      {0, 7},
                      {1000, 7},
                      {0, 6},
                      {1000, 6},
                      {0, 5},
                      {1000, 5},
                      {0, 4},
                      {1000, 4}},
                     {{0, 2, 4, 6, 8, 10}, {1, 3, 5, 7, 9, 11}}},
        GroupingCase{"LeftoversAroundTheLongestWaiting",
                     {{0, 9}, {1000, 8}, {2000, 7}, {3000, 6}, {4000, 5}, {5000, 4}, {6000, 3}},
                     {{0, 1, 2, 3, 4, 5}}},
        GroupingCase{"EquallyCloseOnBothSidesTheLongestWaitingFirst",
                     {{500, 9}, {600, 8}, {400, 7}, {600, 6}, {400, 5}, {500, 4}, {400, 3}, {600, 2}},
                     {{0, 5, 1, 2, 3, 4}}},
        GroupingCase{"FiveFarApartAfterTwentySeconds",
                     {{0, 20}, {1000, 5}, {1000, 5}, {1000, 5}, {1000, 5}},
                     {{0, 1, 2, 3, 4}}},
        GroupingCase{"ElevenMakeASixAndAFive",
                     {{0, 30},
                      {0, 30},
                      {0, 30},
                      {0, 30},
                      {0, 30},
                      {0, 30},
                      {900, 30},
                      {900, 30},
                      {900, 30},
                      {900, 30},
                      {900, 30}},
                     {{0, 1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}}},
        GroupingCase{
            "FourFarApartAfterFortySeconds", {{0, 40}, {1000, 5}, {2000, 5}, {3000, 5}}, {{0, 1, 2, 3}}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(GroupingBudget, StopsAfterMaxGroupsTheLongestWaitingFirst) {
    // Eighteen equal players would make three groups, so the limit of two is what leaves the last
    // six waiting.
    std::vector<MatchGrouping::Candidate> candidates(18, {0, 1s});
    const MatchGrouping::Rules rules{20s, 40s, 200, 20};
    EXPECT_EQ(MatchGrouping::Group(candidates, rules, 2),
              (std::vector<std::vector<std::size_t>>{{0, 1, 2, 3, 4, 5}, {6, 7, 8, 9, 10, 11}}));
}

// Thousands waiting at once (a load test, a surge after an outage), ratings spread wide: every
// player lands in at most one group, and fewer than six are left over.
TEST(GroupingAtScale, GroupsEveryoneOnceAndLeavesFewerThanSix) {
    std::vector<MatchGrouping::Candidate> candidates;
    std::uint64_t state = 7;
    for (int i = 0; i < 6003; ++i) {
        // Unsigned arithmetic wraps around by definition, so the overflow is harmless and the
        // sequence is the same on every platform.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The shift leaves 31 bits, which fit an int, and the ratings run from 0 to 4999. The
        // waits fall from 60 seconds to 0 by integer division, which keeps the list oldest first
        // as Group expects.
        candidates.push_back({static_cast<int>((state >> 33) % 5000), std::chrono::seconds(6003 - i) / 100});
    }
    const MatchGrouping::Rules rules{20s, 40s, 200, 20};
    const auto groups = MatchGrouping::Group(candidates, rules);
    std::vector<int> seen(candidates.size(), 0);
    std::size_t grouped = 0;
    for (const auto& group : groups) {
        EXPECT_EQ(group.size(), 6u);
        for (auto index : group) {
            ++seen[index];
        }
        grouped += group.size();
    }
    // A maximum of exactly 1 also proves that at least one group was made; with none it would be
    // 0.
    EXPECT_EQ(*std::max_element(seen.begin(), seen.end()), 1) << "a player in two groups";
    // Since 6003 is 6 * 1000 + 3 and each group has six, this holds only with 1000 groups and
    // three players left, too few to play.
    EXPECT_LT(candidates.size() - grouped, 6u);
}

}  // namespace
}  // namespace Whitmoor::Tests::Game
