/*
 * Checks the rank arithmetic by calling RankLadder's static functions directly, with no server or
 * store behind them. A parameterized suite runs Apply over a table of match outcomes, and plain
 * tests cover the border fields, the entry cost, the parsing of rank ids and the lookup of a rank
 * from points. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "Server/Game/RankLadder.h"

namespace Whitmoor::Tests::Game {
namespace {

using Server::Game::RankLadder;

struct ApplyCase {
    const char* Name;
    int Points;
    int Rank;
    int Total;
    int UpdatedPoints;
    int UpdatedRank;
};

class RankLadderApply : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(RankLadderApply, MovesPointsAndRank) {
    const auto& c = GetParam();
    const auto change = RankLadder::Apply(c.Points, c.Rank, c.Total);
    EXPECT_EQ(change.UpdatedRankPoint, c.UpdatedPoints) << "points after the match";
    EXPECT_EQ(change.UpdatedRank, c.UpdatedRank) << "rank after the match";
    // A row expects a rank-up exactly when its expected rank is above the one held, so staying at
    // 15 while climbing to 1240 points expects false.
    EXPECT_EQ(change.IsRankUp, c.UpdatedRank > c.Rank);
    EXPECT_EQ(change.PreviousRankPoint, c.Points);
    EXPECT_EQ(change.PreviousRank, c.Rank);
}

// A loss is held at the border of the current rank: 265 - 30 = 235 becomes 260. A gain crosses one
// border at most: 39 + 55 = 94 is already past 80, where rank 2 begins, yet gives rank 1. A later
// change of 0 then lifts 94 points to rank 2.
INSTANTIATE_TEST_SUITE_P(Cases, RankLadderApply,
                         ::testing::Values(ApplyCase{"RookieGainsWithoutReachingBronze", 0, 0, 30, 30, 0},
                                           ApplyCase{"ReachingTheBorderExactlyRanksUp", 10, 0, 30, 40, 1},
                                           ApplyCase{"RookieNeverGoesBelowZero", 5, 0, -25, 0, 0},
                                           ApplyCase{"LossStopsAtTheBorderOfTheRankHeld", 265, 6, -30, 260,
                                                     6},
                                           ApplyCase{"OneMatchLiftsAtMostOneRank", 39, 0, 55, 94, 1},
                                           ApplyCase{"SilverToGold", 450, 8, 20, 470, 9},
                                           ApplyCase{"PlatinumOneToLegend", 1040, 14, 15, 1055, 15},
                                           ApplyCase{"LegendKeepsClimbingPoints", 1200, 15, 40, 1240, 15},
                                           ApplyCase{"ALaggingRankCatchesUpOneStepAtATime", 94, 1, 0, 94, 2}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(RankLadder, BordersAndNextRanksDescribeTheGauge) {
    const auto change = RankLadder::Apply(100, 2, 30);  // BRONZE 4 (80) -> 130, BRONZE 3 begins at 120
    EXPECT_EQ(change.PreviousBorderRankPoint, 80);
    EXPECT_EQ(change.NextRank, 3);
    EXPECT_EQ(change.NextBorderRankPoint, 120);
    EXPECT_EQ(change.AfterNextRank, 4);
    EXPECT_EQ(change.AfterNextBorderRankPoint, 160);
    EXPECT_TRUE(change.IsRankUp);

    // At the top the next rank stays 15 and its border stays 1050, so the ladder never names a
    // rank 16.
    const auto top = RankLadder::Apply(1100, 15, 10);
    EXPECT_EQ(top.NextRank, 15) << "nothing lies past LEGEND";
    EXPECT_EQ(top.AfterNextBorderRankPoint, 1050);
}

TEST(RankLadder, EntryCostIsFivePerMetal) {
    // The pairs sit on both ends of each cost band, such as 6 and 8 for -10, so a band shifted by
    // one rank fails here.
    const std::vector<std::pair<int, int>> cases = {{0, 0},   {1, -5},   {5, -5},   {6, -10},  {8, -10},
                                                    {9, -15}, {11, -15}, {12, -20}, {14, -20}, {15, -25}};
    for (const auto& [rank, cost] : cases) {
        EXPECT_EQ(RankLadder::EntryCost(rank), cost) << "rank " << rank;
    }
}

TEST(RankLadder, RankIdsAreExactDecimalTexts) {
    EXPECT_EQ(RankLadder::ParseRankId("0"), 0);
    EXPECT_EQ(RankLadder::ParseRankId("15"), 15);
    // In turn: empty, a leading zero, above the top rank, a sign, a trailing letter and three
    // digits.
    for (const char* bad : {"", "05", "16", "-1", "1a", "100"}) {
        EXPECT_FALSE(RankLadder::ParseRankId(bad).has_value()) << bad;
    }
    EXPECT_EQ(RankLadder::RankForPoints(1049), 14);
    EXPECT_EQ(RankLadder::RankForPoints(1050), 15);
    EXPECT_EQ(RankLadder::RankForPoints(259), 5);
}

}  // namespace
}  // namespace Whitmoor::Tests::Game
