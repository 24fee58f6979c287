/*
 * Checks the random intervals from two sides, and the largest z of a board against its tiles. A
 * recording source shows which bounds each interval asks for, and a seeded source shows which
 * values really come out. Both are needed: the first pins the request, the second the outcome.
 */
#include "Scripts/Match/Common/Util.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Scripts/Common/WhitmoorException.h"
#include "Tests/Scripts/Match/Common/Boards.h"

namespace Whitmoor::Tests {
namespace {

using Scripts::Common::Random::IRandomSource;
using Scripts::Common::Random::MakeSeededRandom;
using Scripts::Match::Common::Util;
using ::testing::ElementsAre;

// Records the bounds each draw asks for and answers with the lowest value.
class RecordingRandom final : public IRandomSource {
public:
    // Returning the lower bound makes the results predictable, so a test can check the value and
    // the requested bounds from one call.
    int Range(int minInclusive, int maxExclusive) override {
        Bounds.emplace_back(minInclusive, maxExclusive);
        return minInclusive;
    }
    int NextNonNegative() override { return 0; }
    std::vector<std::pair<int, int>> Bounds;
};

TEST(MatchUtilTest, IntervalsDrawWithExclusiveUpperBounds) {
    RecordingRandom random;
    EXPECT_EQ(Util::GetRandomInterval(random), 7);
    EXPECT_EQ(Util::GetForceSkipInterval(random), 3);
    // Bounds are kept in call order, so the two calls above must stay in this order.
    EXPECT_THAT(random.Bounds, ElementsAre(std::pair{7, 10}, std::pair{3, 7}));
}

TEST(MatchUtilTest, IntervalsCoverTheirRangeAndNeverTheUpperBound) {
    // The fixed seed makes each run draw the same sequence, so the coverage check below cannot
    // fail by chance.
    auto random = MakeSeededRandom(42);
    std::set<int> night;
    std::set<int> skip;
    for (int i = 0; i < 500; ++i) {
        night.insert(Util::GetRandomInterval(*random));
        skip.insert(Util::GetForceSkipInterval(*random));
        // The clock-seeded forms stay in range too.
        const int clockNight = Util::GetRandomInterval();
        // The clock-seeded results differ between runs, so only their range is asserted, not that
        // each value turns up.
        const int clockSkip = Util::GetForceSkipInterval();
        ASSERT_TRUE(clockNight >= 7 && clockNight < 10) << clockNight;
        ASSERT_TRUE(clockSkip >= 3 && clockSkip < 7) << clockSkip;
    }
    // A set iterates in ascending order without duplicates, so this demands that 7, 8 and 9 each
    // came up and nothing else did.
    EXPECT_THAT(night, ElementsAre(7, 8, 9));
    EXPECT_THAT(skip, ElementsAre(3, 4, 5, 6));
}

TEST(MatchUtilTest, MaxPosZOfEachBoard) {
    for (const auto& board : AllBoards()) {
        const int expected = board.Map == "6A" || board.Map == "6B" || board.Map == "6C" ? 3 : 2;
        EXPECT_EQ(Util::GetMaxPosZFromTiles(board.Tiles), expected) << board.Map;
    }
    // With no tiles there is no largest z, and the call throws rather than returning 0, which
    // could pass for a real row.
    EXPECT_THROW(Util::GetMaxPosZFromTiles({}), Scripts::Common::WhitmoorException);
}

}  // namespace
}  // namespace Whitmoor::Tests
