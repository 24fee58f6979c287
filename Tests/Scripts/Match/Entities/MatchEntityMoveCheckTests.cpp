/*
 * Checks that a move is judged before it touches the match record. The table cases from MoveCases
 * run through TryMove, which reports a refusal as a result, while the later tests call the
 * throwing operations and the const check directly. Throughout, a refused move has to leave the
 * record equal to what it was.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Scripts/Common/WhitmoorException.h"
#include "Tests/Scripts/Match/Entities/MoveCases.h"

namespace Whitmoor::Tests {
namespace {

using ::testing::HasSubstr;

class CheckedMove : public ::testing::TestWithParam<MoveCase> {};

TEST_P(CheckedMove, IsAppliedOnlyWhenLegalAndSaysWhyNot) {
    const MoveCase& c = GetParam();
    const MatchEntity before = c.Record();
    MatchEntity match = before.Clone();
    const auto result = TryMove(match, c.Move);
    // An empty reason marks a legal move; otherwise the text only has to appear somewhere in the
    // reported reason.
    if (c.Reason.empty()) {
        EXPECT_TRUE(result.IsLegal()) << "refused with: " << result.Reason();
        EXPECT_FALSE(match == before) << "a legal move changes the record";
        return;
    }
    ASSERT_FALSE(result.IsLegal()) << "the move should be refused";
    EXPECT_THAT(result.Reason(), HasSubstr(c.Reason));
    EXPECT_TRUE(match == before) << "a refused move must leave the record unchanged";
}

// The table tests are registered as Moves/CheckedMove, which keeps them apart from the plain
// CheckedMove tests below.
INSTANTIATE_TEST_SUITE_P(Moves, CheckedMove, ::testing::ValuesIn(MoveCases()), MoveCaseName);

// The unchecked-looking operations are the same check: callers that do not look at a result
// still cannot write an illegal record.
TEST(CheckedMove, ThePlainOperationsThrowTheReason) {
    MatchEntity night = MoveRecords::BoxedInNight();
    try {
        night.CommitCrime(std::nullopt, false);
        FAIL() << "a voluntary skip with no crimable tile must throw";
    } catch (const Scripts::Common::WhitmoorException& error) {
        EXPECT_THAT(error.what(), HasSubstr("the night ends in a forced skip"));
    }
    MatchEntity midday = MoveRecords::Midday();
    EXPECT_THROW(midday.PlaceToken({9, 9}), Scripts::Common::WhitmoorException);
    MatchEntity vote = MoveRecords::ProvisionalVote();
    EXPECT_THROW(vote.UpdateProvisionalVote("p0"), Scripts::Common::WhitmoorException);
    // The builder is called again for an untouched record, which shows that the refused placement
    // changed nothing before throwing.
    EXPECT_TRUE(midday == MoveRecords::Midday());
}

TEST(CheckedMove, ACrimeNamesAFreeBoardTileAndIsNeverForced) {
    const MatchEntity night = MoveRecords::Night();
    // The flag inside the tile is IsCrime, and the last argument claims a forced skip.
    EXPECT_TRUE(night.CheckCommitCrime(TileEntity{{1, 0}, false}, false).IsLegal());
    EXPECT_FALSE(night.CheckCommitCrime(TileEntity{{1, 0}, true}, false).IsLegal())
        << "a crime names the board's own free tile";
    EXPECT_FALSE(night.CheckCommitCrime(TileEntity{{1, 0}, false}, true).IsLegal())
        << "a crime is never a forced skip";
    EXPECT_TRUE(night == MoveRecords::Night());
}

}  // namespace
}  // namespace Whitmoor::Tests
