/*
 * Checks how board positions relate to each other and to the 3D scene. A table of position pairs
 * feeds one parameterised adjacency test, which runs once per row and asks the question from both
 * ends. The two plain tests pin the conversion to world coordinates and the equality check with
 * fixed examples.
 */
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "Scripts/Match/Entities/PositionEntity.h"

namespace Whitmoor::Tests {
namespace {

using Scripts::Match::Entities::PositionEntity;

struct AdjacencyCase {
    const char* Name;
    PositionEntity A;
    PositionEntity B;
    bool Adjacent;
    friend void PrintTo(const AdjacencyCase& c, std::ostream* os) { *os << c.Name; }
};

class AdjacencyTest : public ::testing::TestWithParam<AdjacencyCase> {};

TEST_P(AdjacencyTest, CountsTheEightSurroundingSquares) {
    const auto& c = GetParam();
    EXPECT_EQ(c.A.IsAdjacentPosition(c.B), c.Adjacent);
    EXPECT_EQ(c.B.IsAdjacentPosition(c.A), c.Adjacent) << "adjacency is symmetric";
}

// Adjacent means at most one step on each axis but not zero on both, so Same must fail. (-1, 3) to
// (0, 2) is one step on each axis, so even the off-board start position counts as a neighbour.
INSTANTIATE_TEST_SUITE_P(Pairs, AdjacencyTest,
                         ::testing::Values(AdjacencyCase{"Diagonal", {1, 1}, {2, 2}, true},
                                           AdjacencyCase{"OtherDiagonal", {1, 1}, {0, 2}, true},
                                           AdjacencyCase{"Side", {1, 1}, {1, 0}, true},
                                           AdjacencyCase{"Same", {1, 1}, {1, 1}, false},
                                           AdjacencyCase{"TwoAcross", {1, 1}, {3, 1}, false},
                                           AdjacencyCase{"KnightMove", {1, 1}, {2, 3}, false},
                                           AdjacencyCase{"StartPositionToCorner", {-1, 3}, {0, 2}, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The three points fit x = 2 * X - 4 and z = 2 * Z - 3 with y at 0: (5, 2) gives 10 - 4 = 6 and 4
// - 3 = 1.
TEST(PositionEntityTest, WorldPositionIsTwoUnitsPerStep) {
    EXPECT_EQ((PositionEntity{0, 0}.GetWorldPosition()), (glm::vec3{-4, 0, -3}));
    EXPECT_EQ((PositionEntity{-1, 3}.GetWorldPosition()), (glm::vec3{-6, 0, 3}));
    EXPECT_EQ((PositionEntity{5, 2}.GetWorldPosition()), (glm::vec3{6, 0, 1}));
}

TEST(PositionEntityTest, SamePositionComparesBothAxes) {
    EXPECT_TRUE((PositionEntity{2, 1}.IsSamePosition({2, 1})));
    EXPECT_FALSE((PositionEntity{2, 1}.IsSamePosition({1, 2})));
}

}  // namespace
}  // namespace Whitmoor::Tests
