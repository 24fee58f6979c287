/*
 * Exercises the rules of a match by playing real moves on records from MakeMatch and looking at
 * the phase, turn, day and history that result. A day runs through one token placement per player,
 * then Jack's night, and CommitCrime either opens the next day or, after the second crime, starts
 * the voting. The order of calls matters: PlayMidday has to finish before CommitCrime, and helpers
 * that move a token by hand have to run after it. Other tests set fields directly to reach one
 * query or one failure without playing up to it. Seats are p0 to p3 in turn order, and Jack is p1
 * unless a test says otherwise.
 */
#include <algorithm>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Scripts/Common/WhitmoorException.h"
#include "Scripts/Match/Entities/MatchEntity.h"
#include "Tests/Scripts/Match/Entities/MatchBuilder.h"

namespace Whitmoor::Tests {
namespace {

using Scripts::Common::WhitmoorException;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Places every token of the current Midday on the first movable tile, in turn order, and returns
// the ids in the order they moved.
std::vector<std::string> PlayMidday(MatchEntity& match) {
    std::vector<std::string> movers;
    for (int i = 0; i < match.NumPlayers; ++i) {
        // Read before the placement, because PlaceToken hands the turn on.
        movers.push_back(match.TurnPlayerId);
        // The tile taken here is blocked for the next player, so the first movable tile changes
        // with each call. The last placement also switches the phase to Night, so this helper
        // cannot be called twice without a CommitCrime in between.
        match.PlaceToken(match.FindMovableTiles().front().Position);
    }
    return movers;
}

// ---- One whole day ------------------------------------------------------------------------------

TEST(MatchRulesTest, FourPlayerDayRunsForwardThenJackThenReversed) {
    // Jack sits at order 2, neither first nor last, so the turn passing to him at night cannot be
    // mistaken for the normal turn order.
    auto match = MakeMatch(4, /*jackOrder=*/2);

    for (int order = 0; order < 3; ++order) {
        ASSERT_EQ(match.TurnPlayerId, Seat(order));
        match.PlaceToken(match.FindMovableTiles().front().Position);
    }
    EXPECT_EQ(match.TurnPlayerId, Seat(3)) << "after orders 0, 1, 2 the turn is order 3's";
    EXPECT_EQ(match.Phase, "Midday");

    match.PlaceToken(match.FindMovableTiles().front().Position);
    EXPECT_EQ(match.Phase, "Night");
    EXPECT_EQ(match.TurnPlayerId, Seat(2)) << "the night belongs to Jack";
    // The direction already flips when the Midday ends, not when the crime is committed, so during
    // night 1 it describes day 2.
    EXPECT_TRUE(match.IsReverseOrder);
    EXPECT_EQ(match.Day, 1);

    const auto crimable = match.FindCrimableTiles();
    // Fatal, because front() on an empty vector is undefined.
    ASSERT_FALSE(crimable.empty());
    match.CommitCrime(crimable.front(), false);
    EXPECT_EQ(match.Day, 2);
    EXPECT_EQ(match.Phase, "Midday");
    EXPECT_EQ(match.TurnPlayerId, Seat(3)) << "the last player of day 1 opens day 2";
    // CommitCrime opens the history of the new day, which stays empty until the first placement.
    ASSERT_EQ(match.InvestigationHistories.size(), 2u);
    EXPECT_EQ(match.InvestigationHistories[1].Day, 2);
    EXPECT_THAT(match.InvestigationHistories[1].Tokens, IsEmpty());

    // Day 2 goes through the orders 3, 2, 1, 0, and its end flips the direction back.
    EXPECT_THAT(PlayMidday(match), ElementsAre(Seat(3), Seat(2), Seat(1), Seat(0)));
    EXPECT_EQ(match.Phase, "Night");
    EXPECT_FALSE(match.IsReverseOrder) << "day 3 runs forward again";
}

TEST(MatchRulesTest, PlaceTokenReplacesTheTokenAndRecordsTodaysPlacement) {
    auto match = MakeMatch(4, /*jackOrder=*/1);
    // Moves the turn to Jack's seat so that the identity copied into the token is not the common
    // one.
    match.TurnPlayerId = Seat(1);
    match.PlaceToken({2, 1});

    const TokenEntity expected{Seat(1), {2, 1}, "Jack"};
    EXPECT_EQ(match.Tokens.at(Seat(1)), expected) << "identity is copied from the player";
    EXPECT_EQ(match.InvestigationHistories[0].Tokens.at(Seat(1)), expected);
    EXPECT_EQ(match.Tokens.begin()->first, Seat(0)) << "replacing a token keeps the map's order";
    EXPECT_EQ(match.TurnPlayerId, Seat(2));
}

TEST(MatchRulesTest, PlaceTokenWithoutTodaysHistoryAppendsOne) {
    auto match = MakeMatch(4);
    // With no history left, day 1 is one past the end of the list, and PlaceToken creates the
    // entry. CommitCrime does not do this; see the last test in this file.
    match.InvestigationHistories.clear();
    match.PlaceToken({1, 1});

    ASSERT_EQ(match.InvestigationHistories.size(), 1u);
    EXPECT_EQ(match.InvestigationHistories[0].Day, 1);
    EXPECT_EQ(match.InvestigationHistories[0].Tokens.at(Seat(0)).Position, (PositionEntity{1, 1}));
    EXPECT_FALSE(match.InvestigationHistories[0].CrimeTile.has_value());
}

TEST(MatchRulesTest, RulesAreDeterministic) {
    auto a = MakeMatch(4);
    auto b = MakeMatch(4);
    PlayMidday(a);
    PlayMidday(b);
    // Takes the last crimable tile where most tests take the first, so the order of the list
    // counts as well.
    a.CommitCrime(a.FindCrimableTiles().back(), false);
    b.CommitCrime(b.FindCrimableTiles().back(), false);
    EXPECT_EQ(a.Tokens, b.Tokens);
    EXPECT_EQ(a.Tiles, b.Tiles);
    EXPECT_EQ(a.InvestigationHistories, b.InvestigationHistories);
    EXPECT_EQ(a.TurnPlayerId, b.TurnPlayerId);
}

// ---- Crimes and the end of the investigation -----------------------------------------------------

struct SecondCrimeCase {
    const char* Name;
    const char* Type;
    // The phase right after the second crime, which depends on the match type.
    const char* ExpectedPhase;
    friend void PrintTo(const SecondCrimeCase& c, std::ostream* os) { *os << c.Name; }
};

class SecondCrimeTest : public ::testing::TestWithParam<SecondCrimeCase> {};

// Day 1 ends with the first crime and day 2 with the second. The day counter still moves on to 3,
// but only two histories exist at that point. Day 3 runs forward, so p0 gets the turn.
TEST_P(SecondCrimeTest, EndsTheInvestigationWithoutANewHistory) {
    const auto& c = GetParam();
    auto match = MakeMatch(4, 1, c.Type);
    PlayMidday(match);
    match.CommitCrime(match.FindCrimableTiles().front(), false);
    PlayMidday(match);
    // Kept by value before the commit, so that the history can be compared with the tile as it was
    // named.
    const TileEntity crime = match.FindCrimableTiles().front();
    match.CommitCrime(crime, false);

    EXPECT_TRUE(match.Has2CrimeTiles());
    EXPECT_EQ(match.Phase, c.ExpectedPhase);
    EXPECT_EQ(match.Day, 3);
    EXPECT_EQ(match.InvestigationHistories.size(), 2u) << "no history for the day after the second crime";
    EXPECT_EQ(match.InvestigationHistories[1].CrimeTile, crime);
    EXPECT_EQ(match.TurnPlayerId, Seat(0)) << "the provisional vote starts with the new day's first player";

    // This lookup is not read-only: asking for day 3 while two histories exist adds the third.
    auto& appended = match.FindHistory(match.Day);
    EXPECT_EQ(appended.Day, 3);
    EXPECT_EQ(match.InvestigationHistories.size(), 3u) << "FindHistory of the current day appends it";
}

// Solo goes straight to the final vote; the other types listed hold a provisional vote first.
INSTANTIATE_TEST_SUITE_P(Types, SecondCrimeTest,
                         ::testing::Values(SecondCrimeCase{"Solo", "Solo", "FinalVote"},
                                           SecondCrimeCase{"Rank", "Rank", "ProvisionalVote"},
                                           SecondCrimeCase{"Room", "Room", "ProvisionalVote"},
                                           SecondCrimeCase{"Tutorial", "Tutorial", "ProvisionalVote"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(MatchRulesTest, CommitCrimeMarksTheTileAndRecordsTheNight) {
    auto match = MakeMatch(4);
    PlayMidday(match);
    const TileEntity crime = match.FindCrimableTiles().back();
    match.CommitCrime(crime, false);

    const auto crimeTiles = std::count_if(match.Tiles.begin(), match.Tiles.end(),
                                          [&](const TileEntity& tile) { return tile.IsCrime; });
    EXPECT_EQ(crimeTiles, 1);
    for (const auto& tile : match.Tiles) {
        // Checks each tile in both directions: the chosen one is marked and no other is.
        EXPECT_EQ(tile.IsCrime, tile.Position == crime.Position) << testing::PrintToString(tile.Position);
    }
    EXPECT_EQ(match.InvestigationHistories[0].CrimeTile, crime);
    EXPECT_FALSE(match.InvestigationHistories[0].IsForceSkipCrime);
}

// A forced skip needs a night without a crimable tile: Jack's token at the start position has no
// neighbour on the board.
void BoxInJack(MatchEntity& match) {
    // The only board tile with x = 0 is (0, 1), two steps away in z, so nothing touches (-1, 3).
    // Jack is looked up among the players, and the token is then found by his id.
    match.Tokens.at(match.FindJackPlayerId()).Position = {-1, 3};
}

TEST(MatchRulesTest, SkipsLeaveTheBoardAlone) {
    auto match = MakeMatch(4);
    PlayMidday(match);
    // Must follow PlayMidday, which has just put Jack's token on the board. Without it the night
    // would have crimable tiles and the forced skip would be refused.
    BoxInJack(match);
    match.CommitCrime(std::nullopt, true);

    EXPECT_FALSE(match.InvestigationHistories[0].CrimeTile.has_value());
    EXPECT_TRUE(match.InvestigationHistories[0].IsForceSkipCrime);
    EXPECT_EQ(match.Day, 2);
    EXPECT_EQ(match.Phase, "Midday");
    for (const auto& tile : match.Tiles) {
        EXPECT_FALSE(tile.IsCrime);
    }
}

// Night 1 uses nothing; each case names how the earlier nights ended (nullopt tile + flag).
struct SkipCase {
    const char* Name;
    // Holds at most one crime per case, because a second would end the investigation and leave no
    // further night to ask about.
    std::vector<int> Nights;  // 0 crime, 1 voluntary skip, 2 forced skip
    // The answer for the night after the listed ones.
    bool ExpectedCanSkip;
    bool ExpectLastNightCrime;
    friend void PrintTo(const SkipCase& c, std::ostream* os) { *os << c.Name; }
};

class CanSkipCrimeTest : public ::testing::TestWithParam<SkipCase> {};

// Plays the listed nights, then one more Midday, and asks on the night that follows. With {0, 1},
// night 1 is a crime and night 2 a voluntary skip, so on night 3 skipping is forbidden and there
// is no crime from last night.
TEST_P(CanSkipCrimeTest, ForbidsOnlyASecondVoluntarySkipInARow) {
    const auto& c = GetParam();
    auto match = MakeMatch(4);
    for (int night : c.Nights) {
        PlayMidday(match);
        if (night == 0) {
            match.CommitCrime(match.FindCrimableTiles().front(), false);
        } else {
            if (night == 2) {
                // Done after the Midday, since Jack's own placement would overwrite the position.
                // The next PlayMidday puts him back on the board.
                BoxInJack(match);
            }
            match.CommitCrime(std::nullopt, night == 2);
        }
    }
    PlayMidday(match);
    ASSERT_EQ(match.Phase, "Night");
    EXPECT_EQ(match.CanSkipCrime(), c.ExpectedCanSkip);
    EXPECT_EQ(match.FindCrimeTileLastNight().has_value(), c.ExpectLastNightCrime);
}

// Only the latest night counts. In VoluntaryThenForced the voluntary skip of night 1 no longer
// matters on night 3, because a forced skip came in between. On the first night there is nothing
// to look back on, so skipping is allowed.
INSTANTIATE_TEST_SUITE_P(Nights, CanSkipCrimeTest,
                         ::testing::Values(SkipCase{"FirstNight", {}, true, false},
                                           SkipCase{"AfterCrime", {0}, true, true},
                                           SkipCase{"AfterVoluntarySkip", {0, 1}, false, false},
                                           SkipCase{"AfterForcedSkip", {0, 2}, true, false},
                                           SkipCase{"VoluntaryThenForced", {1, 2}, true, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(MatchRulesTest, FindCrimeTileLastNightReturnsYesterdaysCrime) {
    auto match = MakeMatch(4);
    PlayMidday(match);
    const TileEntity crime = match.FindCrimableTiles().front();
    match.CommitCrime(crime, false);
    // Day 2 has begun by now, so the crime of day 1 is the one from last night.
    EXPECT_EQ(match.FindCrimeTileLastNight(), crime);
}

// ---- Movable and crimable tiles ------------------------------------------------------------------

TEST(MatchRulesTest, StartPositionOccupiesNoTile) {
    const auto match = MakeMatch(4);
    // Four tokens share the start position, yet the whole board is free, since that position is
    // not one of its tiles.
    EXPECT_THAT(Positions(match.FindMovableTiles()), ElementsAreArray(Board4A()));
}

TEST(MatchRulesTest, EveryTokenAndEveryCrimeTileBlocksMovement) {
    auto match = MakeMatch(4);
    // p3 has not moved today but still stands where it stood yesterday.
    match.Tokens.at(Seat(3)).Position = {1, 1};
    match.Tokens.at(Seat(1)).Position = {3, 1};  // Jack's token counts too
    MarkCrime(match, {2, 2});

    // Three of the eight board tiles are blocked, (1, 1), (3, 1) and (2, 2), which leaves five.
    // The tokens of p0 and p2 are still at the start and block nothing.
    EXPECT_THAT(Positions(match.FindMovableTiles()),
                ElementsAre(PositionEntity{0, 1}, PositionEntity{1, 0}, PositionEntity{1, 2},
                            PositionEntity{2, 0}, PositionEntity{2, 1}))
        << "free tiles in board order";
}

TEST(MatchRulesTest, CrimableTilesAreFreeNeighboursOfJacksToken) {
    auto match = MakeMatch(4);
    match.Tokens.at(Seat(1)).Position = {1, 1};  // Jack
    match.Tokens.at(Seat(0)).Position = {2, 1};
    MarkCrime(match, {0, 1});

    // Jack at (1, 1) touches (0, 1), (1, 0), (1, 2), (2, 0), (2, 1) and (2, 2). The crime removes
    // (0, 1) and p0's token removes (2, 1), while (3, 1) is two steps away.
    EXPECT_THAT(Positions(match.FindCrimableTiles()), ElementsAre(PositionEntity{1, 0}, PositionEntity{1, 2},
                                                                  PositionEntity{2, 0}, PositionEntity{2, 2}))
        << "diagonals count; occupied, crime and distant tiles do not";
}

TEST(MatchRulesTest, JackCorneredHasNoCrimableTile) {
    auto match = MakeMatch(4);
    match.Tokens.at(Seat(1)).Position = {3, 1};  // Jack at the east tip: neighbours (2,0), (2,1), (2,2)
    match.Tokens.at(Seat(0)).Position = {2, 1};
    match.Tokens.at(Seat(2)).Position = {2, 2};
    // The last open neighbour. A crime tile and the two tokens close all three, by both kinds of
    // blocking.
    MarkCrime(match, {2, 0});
    EXPECT_THAT(match.FindCrimableTiles(), IsEmpty());
}

TEST(MatchRulesTest, JacksTokenIsFoundByTheTokensIdentity) {
    auto match = MakeMatch(4);
    // Seat p1 is Jack, but tokens placed before an identity change carry their own copy.
    match.Tokens.at(Seat(1)).Identity = "Detective";
    // Only the tokens change here; player p1 keeps the Jack identity. Going by the player would
    // use p1's token, which is still at the start and has no neighbours, so the list would be
    // empty. FindJackPlayerId does go by the player.
    match.Tokens.at(Seat(3)).Identity = "Jack";
    match.Tokens.at(Seat(3)).Position = {0, 1};
    EXPECT_THAT(Positions(match.FindCrimableTiles()),
                ElementsAre(PositionEntity{1, 0}, PositionEntity{1, 1}, PositionEntity{1, 2}));
}

// ---- Provisional votes ---------------------------------------------------------------------------

TEST(MatchRulesTest, ProvisionalVotesGoInTurnOrderThenFinalVote) {
    auto match = MakeMatch(4);
    match.Phase = "ProvisionalVote";
    match.IsReverseOrder = true;
    // On a reversed day the highest order votes first.
    match.TurnPlayerId = Seat(3);

    // Votes by p3, p2 and p1. The phase is checked after each one to show that it does not end
    // early.
    for (int i = 0; i < 3; ++i) {
        match.UpdateProvisionalVote(Seat(0));
        EXPECT_EQ(match.Phase, "ProvisionalVote");
    }
    EXPECT_EQ(match.TurnPlayerId, Seat(0));
    // The fourth vote completes the phase. No next player is looked up, which is why p0 can vote
    // last in reverse order without asking for order -1.
    match.UpdateProvisionalVote(Seat(2));

    EXPECT_EQ(match.Phase, "FinalVote");
    EXPECT_EQ(match.TurnPlayerId, Seat(0)) << "the last voter keeps the turn";
    EXPECT_TRUE(match.IsEndProvisionalVotePhase());
    std::vector<std::string> voters;
    for (const auto& vote : match.ProvisionalVotes) {
        voters.push_back(vote.VoterId);
    }
    EXPECT_THAT(voters, ElementsAre(Seat(3), Seat(2), Seat(1), Seat(0)));
    EXPECT_EQ(match.ProvisionalVotes.back().VotedId, Seat(2));
}

TEST(MatchRulesTest, IsFinishedFinalVoteLooksAtTheVoterNotTheKey) {
    auto match = MakeMatch(4);
    // The value holds the voter first and the voted player second, under a key that matches
    // neither.
    match.FinalVotes.insert_or_assign("stale-key", {Seat(2), Seat(1)});
    EXPECT_TRUE(match.IsFinishedFinalVote(Seat(2)));
    EXPECT_FALSE(match.IsFinishedFinalVote("stale-key"));
    EXPECT_FALSE(match.IsFinishedFinalVote(Seat(1)));
}

// ---- Simple queries ------------------------------------------------------------------------------

struct OrderCase {
    const char* Name;
    bool IsReverseOrder;
    std::string TurnPlayerId;
    int Expected;
    friend void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.Name; }
};

class CurrentOrderTest : public ::testing::TestWithParam<OrderCase> {};

// Places count from 1. Forward, the place is the order plus one; in reverse with four players it
// is four minus the order, so p3 is at 4 - 3 = 1 and p0 at 4 - 0 = 4.
TEST_P(CurrentOrderTest, CountsPlacesInTodaysDirection) {
    const auto& c = GetParam();
    auto match = MakeMatch(4);
    match.IsReverseOrder = c.IsReverseOrder;
    match.TurnPlayerId = c.TurnPlayerId;
    EXPECT_EQ(match.GetCurrentOrder(), c.Expected);
}

// An id that is not seated gives no error: it is treated as order 0, which is first when going
// forward and last in reverse.
INSTANTIATE_TEST_SUITE_P(Orders, CurrentOrderTest,
                         ::testing::Values(OrderCase{"ForwardFirst", false, "p0", 1},
                                           OrderCase{"ForwardLast", false, "p3", 4},
                                           OrderCase{"ReverseOrder3IsFirst", true, "p3", 1},
                                           OrderCase{"ReverseOrder0IsLast", true, "p0", 4},
                                           OrderCase{"UnknownForwardCountsAsOrder0", false, "nobody", 1},
                                           OrderCase{"UnknownReverseCountsAsOrder0", true, "nobody", 4}),
                         [](const auto& info) { return std::string(info.param.Name); });

struct TimeLimitCase {
    const char* Name;
    const char* Phase;
    float Expected;
    friend void PrintTo(const TimeLimitCase& c, std::ostream* os) { *os << c.Name; }
};

class TimeLimitTest : public ::testing::TestWithParam<TimeLimitCase> {};

TEST_P(TimeLimitTest, PicksThePhasesLimit) {
    auto match = MakeMatch(4);
    // Four different values, so that picking the wrong limit cannot pass unnoticed.
    match.TimeLimitInvestigation = 30;
    match.TimeLimitCrime = 20;
    match.TimeLimitProvisionalVote = 15;
    match.TimeLimitFinalVote = 60;
    match.Phase = GetParam().Phase;
    EXPECT_EQ(match.GetTimeLimit(), GetParam().Expected);
}

// A phase without a limit of its own falls back to the investigation limit of 30. The lower-case
// "night" lands there too, because phase names are compared with their case.
INSTANTIATE_TEST_SUITE_P(Phases, TimeLimitTest,
                         ::testing::Values(TimeLimitCase{"Midday", "Midday", 30},
                                           TimeLimitCase{"Night", "Night", 20},
                                           TimeLimitCase{"ProvisionalVote", "ProvisionalVote", 15},
                                           TimeLimitCase{"FinalVote", "FinalVote", 60},
                                           TimeLimitCase{"Result", "Result", 30},
                                           TimeLimitCase{"Unknown", "night", 30}),
                         [](const auto& info) { return std::string(info.param.Name); });

struct TurnCase {
    const char* Name;
    const char* Type;
    const char* Phase;
    const char* Id;
    bool Expected;
    friend void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.Name; }
};

class IsMyTurnTest : public ::testing::TestWithParam<TurnCase> {};

TEST_P(IsMyTurnTest, Decides) {
    const auto& c = GetParam();
    auto match = MakeMatch(4, 1, c.Type);
    match.Phase = c.Phase;
    // The turn stays with p2 in each case, including those in the final vote.
    match.TurnPlayerId = Seat(2);
    EXPECT_EQ(match.IsMyTurn(c.Id), c.Expected);
}

// In the final vote the turn player no longer matters, and even an id that is not seated gets
// true. Replay overrides both rules: p2 holds the turn and is still refused, in the Midday and in
// the final vote.
INSTANTIATE_TEST_SUITE_P(Cases, IsMyTurnTest,
                         ::testing::Values(TurnCase{"TurnPlayer", "Rank", "Midday", "p2", true},
                                           TurnCase{"OtherPlayer", "Rank", "Midday", "p1", false},
                                           TurnCase{"FinalVoteEveryone", "Room", "FinalVote", "p1", true},
                                           TurnCase{"FinalVoteEvenStrangers", "Solo", "FinalVote", "x", true},
                                           TurnCase{"ReplayNeverTurnPlayer", "Replay", "Midday", "p2", false},
                                           TurnCase{"ReplayNeverInFinalVote", "Replay", "FinalVote", "p2",
                                                    false}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(MatchRulesTest, TotalStepsCountsPlacementsNightsAndVotes) {
    auto match = MakeMatch(5, 1, "Rank", {});
    match.MakeNewInvestigationHistory(2);
    match.MakeNewInvestigationHistory(3);
    // Three days of five placements and one night each make 3 * 5 + 3 = 18 steps, and the votes
    // account for the other 6.
    EXPECT_EQ(match.GetTotalSteps(), 24);
}

TEST(MatchRulesTest, IsEndMiddayCountsTodaysPlacementsOnly) {
    auto match = MakeMatch(4);
    EXPECT_FALSE(match.IsEndMidday());
    // Asking before the day has a history must give a plain false, not a failed lookup.
    match.Day = 2;  // no history yet for day 2
    EXPECT_FALSE(match.IsEndMidday());
}

TEST(MatchRulesTest, FindHistory) {
    auto match = MakeMatch(4);
    // Compares addresses, since callers write through the returned reference. Day n is stored at
    // index n - 1.
    EXPECT_EQ(&match.FindHistory(1), &match.InvestigationHistories[0]);
    EXPECT_EQ(match.FindHistory(2).Day, 2) << "one past the end appends";
    EXPECT_EQ(match.InvestigationHistories.size(), 2u);
    EXPECT_THROW(match.FindHistory(0), std::out_of_range);
    // With two histories only day 3 could be appended; day 4 would leave a gap, so it is refused.
    EXPECT_THROW(match.FindHistory(4), std::out_of_range);
    EXPECT_EQ(match.InvestigationHistories.size(), 2u) << "a failed lookup appends nothing";
}

// ---- Failures of impossible records --------------------------------------------------------------

struct FailureCase {
    const char* Name;
    // Both steps are plain function pointers, so the lambdas in the table cannot capture anything.
    void (*Corrupt)(MatchEntity&);
    void (*Act)(MatchEntity&);
    const char* Message;
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.Name; }
};

class RuleFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(RuleFailureTest, ThrowsTheFixedMessage) {
    const auto& c = GetParam();
    auto match = MakeMatch(4);
    // Kept outside the try, so that an exception from the setup is not mistaken for the expected
    // failure.
    c.Corrupt(match);
    try {
        c.Act(match);
        FAIL() << "expected \"" << c.Message << "\"";
    } catch (const WhitmoorException& error) {
        EXPECT_STREQ(error.what(), c.Message);
    }
}

// Each case breaks one thing and expects the exact message. The number in "Invalid order" is the
// order that was looked for: after p3 going forward it is 3 + 1 = 4, so the turn does not wrap
// around. NoJack changes the player and NoJackToken changes the token, because the two lookups
// read different copies of the identity. NoJackAtEndOfMidday fails only on the fourth placement,
// when the turn should pass to Jack.
INSTANTIATE_TEST_SUITE_P(
    Records, RuleFailureTest,
    ::testing::Values(
        FailureCase{"NoJack", [](MatchEntity& m) { m.Players.at(Seat(1)).Identity = "Detective"; },
                    [](MatchEntity& m) { m.FindJackPlayerId(); }, "Jack must exists"},
        FailureCase{"NoJackAtEndOfMidday",
                    [](MatchEntity& m) { m.Players.at(Seat(1)).Identity = "Detective"; },
                    [](MatchEntity& m) { PlayMidday(m); }, "Jack must exists"},
        FailureCase{"GapInOrders", [](MatchEntity& m) { m.Players.at(Seat(2)).Order = 7; },
                    [](MatchEntity& m) {
                        // The player after order 1 should be order 2, the seat that was moved to
                        // 7.
                        m.TurnPlayerId = Seat(1);
                        m.FindNextPlayerId();
                    },
                    "Invalid order 2"},
        FailureCase{"PastTheLastOrder", [](MatchEntity& m) { m.TurnPlayerId = Seat(3); },
                    [](MatchEntity& m) { m.FindNextPlayerId(); }, "Invalid order 4"},
        FailureCase{"BeforeTheFirstOrder",
                    [](MatchEntity& m) {
                        // The turn is still with p0. This is the first of four votes, so the phase
                        // goes on and the next player in reverse would be order 0 - 1 = -1.
                        m.Phase = "ProvisionalVote";
                        m.IsReverseOrder = true;
                    },
                    [](MatchEntity& m) { m.UpdateProvisionalVote(Seat(1)); }, "Invalid order -1"},
        FailureCase{"NoFirstForward", [](MatchEntity& m) { m.Players.at(Seat(0)).Order = 9; },
                    [](MatchEntity& m) { m.FindFirstPlayerId(); }, "Invalid firstOrder 0"},
        FailureCase{"NoFirstReverse",
                    [](MatchEntity& m) {
                        // A reversed day with four players opens with order 3, which no longer
                        // exists.
                        m.Players.at(Seat(3)).Order = 9;
                        m.IsReverseOrder = true;
                    },
                    [](MatchEntity& m) { m.FindFirstPlayerId(); }, "Invalid firstOrder 3"},
        FailureCase{"NoJackToken", [](MatchEntity& m) { m.Tokens.at(Seat(1)).Identity = "Detective"; },
                    [](MatchEntity& m) { m.FindCrimableTiles(); }, "jackToken must exists"},
        FailureCase{"TurnPlayerNotSeated", [](MatchEntity& m) { m.TurnPlayerId = "ghost"; },
                    [](MatchEntity& m) {
                        // A free board tile, so the only thing wrong is the turn player.
                        m.PlaceToken({1, 1});
                    },
                    "Invalid turnPlayerId ghost"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(MatchRulesTest, CommitCrimeWithoutTodaysHistoryIsAnIndexFailure) {
    auto match = MakeMatch(4);
    match.Phase = "Night";
    match.InvestigationHistories.clear();
    // The forced skip is itself legal here, as Jack's token is still at the start and has no
    // crimable neighbour. What fails is the lookup of today's entry, with std::out_of_range and
    // not the WhitmoorException used for broken rules.
    EXPECT_THROW(match.CommitCrime(std::nullopt, true), std::out_of_range);
}

}  // namespace
}  // namespace Whitmoor::Tests
