/*
 * Pins what the local match generator produces by feeding it scripted random values and fixed
 * clock times, then comparing the results and the log of draws. The tests go from the parts to the
 * whole: first the seat and identity draw, then the tile layout of each board, and last complete
 * solo and tutorial records that combine them with an id and timestamps. Since the log is compared
 * entry by entry, adding, dropping or reordering a draw in the generator fails these tests even
 * when the resulting record looks right. Two tests use seeded or default sources instead, to check
 * properties that must hold for whatever is drawn.
 */
#include "Scripts/Match/Common/LocalMatchGenerator.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Scripts/Common/Extensions/EnumExtensions.h"
#include "Scripts/Common/WhitmoorException.h"
#include "Scripts/Match/Entities/MatchEntityJson.h"
#include "Tests/Scripts/Match/Generation/ScriptedRandom.h"

namespace Whitmoor::Tests {
namespace {

using Scripts::Match::Common::LocalMatchGenerator;
using Scripts::Match::Entities::MatchEntity;
using Scripts::Match::Entities::PositionEntity;
using Scripts::Title::Common::Rules;
using ::testing::ElementsAreArray;

// Builds the expected log for a run of identical draws: Draws(4, "Next") is four "Next" entries.
// The text must match what ScriptedRandom records, character for character.
std::vector<std::string> Draws(int count, const std::string& call) {
    return std::vector<std::string>(count, call);
}

// Flattens the groups into one list, because ScriptedRandom logs all draws in a single sequence.
// The order of the parts is the order in which the draws must happen.
std::vector<std::string> Concat(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// ---- The seat draw ------------------------------------------------------------------------------

struct SeatDrawCase {
    const char* Name;
    int Players;
    // Values in the order they are consumed: the Maniac coin (only with 5 or 6 players), Jack's
    // index, the Maniac candidate's index, then one sorting number per player with the local
    // player last. The length should equal the number of draws; once the script runs out,
    // ScriptedRandom returns 0 instead of failing.
    std::vector<int> Script;
    std::vector<std::string> ExpectedCalls;
    // Seats in the expected final order, with their identities.
    std::vector<std::pair<std::string, std::string>> ExpectedSeats;
    // GoogleTest finds this overload by argument lookup and prints the case name in failure
    // messages instead of the raw bytes of the struct.
    friend void PrintTo(const SeatDrawCase& c, std::ostream* os) { *os << c.Name; }
};

class SeatDrawTest : public ::testing::TestWithParam<SeatDrawCase> {};

TEST_P(SeatDrawTest, DrawsInOrderAndSeatsBySortedNumbers) {
    const auto& c = GetParam();
    ScriptedRandom random(c.Script);
    const auto players = LocalMatchGenerator::MakeSoloPlayers("me", "Me", c.Players, "Easy", random);

    // Checked before the seats, so a changed draw sequence is reported as such and not only as a
    // puzzling seat order. The bounds matter as much as the order, since Range(0,3) and Range(0,4)
    // could both return the same scripted value.
    EXPECT_THAT(random.Calls, ElementsAreArray(c.ExpectedCalls)) << "order or bounds of the draws changed";
    std::vector<std::pair<std::string, std::string>> seats;
    // Counts along with the iteration, so it checks two things at once: orders run from 0 without
    // gaps, and iterating the map yields the seats in that order. A container sorted by key would
    // fail, as "me" sorts after the "AI-" ids but may hold any seat.
    int expectedOrder = 0;
    for (const auto& [id, player] : players) {
        EXPECT_EQ(player.Order, expectedOrder++) << id << ": the map must hold the seats in seat order";
        EXPECT_EQ(player.PlayerId, id);
        EXPECT_TRUE(player.IsJoined);
        EXPECT_FALSE(player.IsShinyName);
        seats.emplace_back(id, player.Identity);
    }
    EXPECT_THAT(seats, ElementsAreArray(c.ExpectedSeats));
    EXPECT_EQ(players.at("me").PlayerName, "Me");
    EXPECT_EQ(players.at("AI-Player1").PlayerName, "AI-Player1");
}

// The upper bounds follow from who can be picked: with n players, Jack comes from the n - 1 AI
// seats and the Maniac from the n - 2 left, so the local player can be neither. In the first case
// the numbers 5, 3, 3, 0 go to AI-Player1, 2, 3 and "me"; sorted ascending, "me" leads with 0, the
// tie at 3 keeps AI-Player2 ahead of AI-Player3, and AI-Player1 comes last.
INSTANTIATE_TEST_SUITE_P(
    LocalMatchGenerator, SeatDrawTest,
    ::testing::Values(
        // 4 players: no Maniac coin. Jack = candidate 1; the Maniac candidate is still drawn.
        SeatDrawCase{"FourPlayersNoCoin",
                     4,
                     {1, 0, 5, 3, 3, 0},
                     Concat({{"Range(0,3)", "Range(0,2)"}, Draws(4, "Next")}),
                     {{"me", "Detective"},
                      {"AI-Player2", "Jack"},
                      {"AI-Player3", "Detective"},
                      {"AI-Player1", "Detective"}}},
        // Coin 1: Jack is candidate 2 (AI-Player3); of [0, 1, 3] index 2 is AI-Player4, the Maniac.
        SeatDrawCase{"FivePlayersWithManiac",
                     5,
                     {1, 2, 2, 10, 20, 30, 40, 50},
                     Concat({{"Range(0,2)", "Range(0,4)", "Range(0,3)"}, Draws(5, "Next")}),
                     {{"AI-Player1", "Detective"},
                      {"AI-Player2", "Detective"},
                      {"AI-Player3", "Jack"},
                      {"AI-Player4", "Maniacs"},
                      {"me", "Detective"}}},
        // Coin 0: the candidate is drawn but stays a detective. Equal numbers keep list order.
        SeatDrawCase{"FivePlayersWithoutManiac",
                     5,
                     {0, 0, 0, 7, 7, 7, 7, 7},
                     Concat({{"Range(0,2)", "Range(0,4)", "Range(0,3)"}, Draws(5, "Next")}),
                     {{"AI-Player1", "Jack"},
                      {"AI-Player2", "Detective"},
                      {"AI-Player3", "Detective"},
                      {"AI-Player4", "Detective"},
                      {"me", "Detective"}}},
        // Jack = AI-Player5; of [0, 1, 2, 3] index 3 is AI-Player4. Descending numbers reverse the seats.
        SeatDrawCase{"SixPlayersReversedSeating",
                     6,
                     {1, 4, 3, 6, 5, 4, 3, 2, 1},
                     Concat({{"Range(0,2)", "Range(0,5)", "Range(0,4)"}, Draws(6, "Next")}),
                     {{"me", "Detective"},
                      {"AI-Player5", "Jack"},
                      {"AI-Player4", "Maniacs"},
                      {"AI-Player3", "Detective"},
                      {"AI-Player2", "Detective"},
                      {"AI-Player1", "Detective"}}}),
    [](const auto& info) { return std::string(info.param.Name); });

// Each player count has its own fixed seed, so the run is repeatable and a failure can be
// reproduced. The checks inside the loop must hold for each draw; the ones after it are
// statistical and need the full 2000 draws.
TEST(LocalMatchGenerator, SeatDrawHoldsItsInvariantsOverManySeeds) {
    for (const int n : {4, 5, 6}) {
        auto random = Scripts::Common::Random::MakeSeededRandom(static_cast<std::uint64_t>(n) * 7919);
        int maniacs = 0;
        std::set<int> localOrders;
        constexpr int draws = 2000;
        for (int i = 0; i < draws; ++i) {
            const auto players = LocalMatchGenerator::MakeSoloPlayers("me", "Me", n, "Easy", *random);
            ASSERT_EQ(players.size(), static_cast<std::size_t>(n));
            std::map<std::string, int> identities;
            std::set<int> orders;
            for (const auto& [id, player] : players) {
                ++identities[player.Identity];
                orders.insert(player.Order);
            }
            ASSERT_EQ(identities["Jack"], 1) << "exactly one Jack with " << n << " players";
            // operator[] adds a missing identity with count 0, so a match without a Maniac passes
            // here and adds 0 to the total below.
            ASSERT_LE(identities["Maniacs"], n >= 5 ? 1 : 0) << "Maniac count with " << n << " players";
            ASSERT_EQ(players.at("me").Identity, "Detective") << "the local seat is always a detective";
            // The set drops duplicates, so n entries mean n distinct orders. Together with a
            // largest value of n - 1, that leaves just 0 to n - 1 for non-negative orders.
            ASSERT_EQ(orders.size(), static_cast<std::size_t>(n));
            ASSERT_EQ(*orders.rbegin(), n - 1) << "orders must run 0 .. n - 1 without gaps";
            maniacs += identities["Maniacs"];
            localOrders.insert(players.at("me").Order);
        }
        if (n >= 5) {
            // With a fair coin, the share over 2000 draws has a standard deviation of about 0.011,
            // so the 0.05 tolerance is more than four deviations wide. Lowering the draw count
            // would call for a wider tolerance.
            EXPECT_NEAR(static_cast<double>(maniacs) / draws, 0.5, 0.05) << "a Maniac about half of the time";
        }
        EXPECT_EQ(localOrders.size(), static_cast<std::size_t>(n)) << "the local seat can sit anywhere";
    }
}

// 3 and 7 sit directly outside the allowed range and 0 covers an empty match. The script can stay
// empty because the call has to throw whatever is drawn.
TEST(LocalMatchGenerator, RejectsPlayerCountsOutsideFourToSix) {
    for (const int n : {0, 3, 7}) {
        ScriptedRandom random({});
        EXPECT_THROW(LocalMatchGenerator::MakeSoloPlayers("me", "Me", n, "Easy", random),
                     Scripts::Common::WhitmoorException)
            << n;
    }
}

// ---- Boards ------------------------------------------------------------------------------------

struct BoardCase {
    Rules::MapType Map;
    int Players;
    // The map drawn from the back row (largest Z) down; T is a tile.
    std::vector<std::string> Picture;
    friend void PrintTo(const BoardCase& c, std::ostream* os) {
        *os << Scripts::Common::Extensions::GetDescription(c.Map);
    }
};

class BoardTest : public ::testing::TestWithParam<BoardCase> {};

// Turns the picture into positions and compares them with the generated tiles, order included. The
// pictures are the reference here, so a change to a board has to be made in both places.
TEST_P(BoardTest, MatchesThePictureInColumnThenRowOrder) {
    const auto& c = GetParam();
    std::vector<PositionEntity> expected;
    const int rows = static_cast<int>(c.Picture.size());
    for (int row = 0; row < rows; ++row) {
        for (int x = 0; x < static_cast<int>(c.Picture[static_cast<std::size_t>(row)].size()); ++x) {
            if (c.Picture[static_cast<std::size_t>(row)][static_cast<std::size_t>(x)] == 'T') {
                expected.push_back(PositionEntity{x, rows - 1 - row});
            }
        }
    }
    // Board order runs column by column, front to back.
    std::sort(expected.begin(), expected.end(),
              [](const auto& a, const auto& b) { return std::pair(a.X, a.Z) < std::pair(b.X, b.Z); });

    // For Map4A the expected order is (0, 1), (1, 0), (1, 1), (1, 2), (2, 0), (2, 1), (2, 2), (3,
    // 1): X first, then Z within a column.
    const auto tiles = LocalMatchGenerator::MakeTiles(c.Map);
    std::vector<PositionEntity> actual;
    for (const auto& tile : tiles) {
        EXPECT_FALSE(tile.IsCrime);
        actual.push_back(tile.Position);
    }
    EXPECT_THAT(actual, ElementsAreArray(expected));
    EXPECT_EQ(tiles.size(), static_cast<std::size_t>(2 * c.Players)) << "twice as many tiles as players";
}

// Map4A looks the same upside down, so a flipped Z axis would go unnoticed there; the other
// pictures change when flipped and catch it. Map6A and Map6B differ only in their two middle rows,
// swapped.
INSTANTIATE_TEST_SUITE_P(
    LocalMatchGenerator, BoardTest,
    ::testing::Values(BoardCase{Rules::MapType::Map4A, 4, {"-TT-", "TTTT", "-TT-"}},
                      BoardCase{Rules::MapType::Map5A, 5, {"TTT-", "TTTT", "-TTT"}},
                      BoardCase{Rules::MapType::Map6A, 6, {"-TT--", "TTTT-", "-TTTT", "--TT-"}},
                      BoardCase{Rules::MapType::Map6B, 6, {"-TT--", "-TTTT", "TTTT-", "--TT-"}},
                      BoardCase{Rules::MapType::Map6C, 6, {"TT---", "TTTT-", "-TTTT", "---TT"}},
                      BoardCase{Rules::MapType::Map6D, 6, {"TTTT--", "-TTTT-", "--TTTT"}},
                      BoardCase{Rules::MapType::Map6E, 6, {"-TTT--", "TTTTTT", "--TTT-"}},
                      BoardCase{Rules::MapType::Map6F, 6, {"-T-TT-", "TTTTTT", "-TT-T-"}}),
    [](const auto& info) { return "Map" + Scripts::Common::Extensions::GetDescription(info.param.Map); });

// The cast produces a number that names no board. FAIL() is reached only if MakeTiles returns
// normally, and an exception of another type escapes the catch and fails the test too.
TEST(LocalMatchGenerator, UnknownMapFailsWithItsValue) {
    try {
        LocalMatchGenerator::MakeTiles(static_cast<Rules::MapType>(8));
        FAIL() << "expected a failure";
    } catch (const Scripts::Common::WhitmoorException& error) {
        EXPECT_STREQ(error.what(), "Invalid mapType: 8");
    }
}

// ---- Whole records -----------------------------------------------------------------------------

// Hands out the given times one after the other.
LocalMatchGenerator::Clock TimesInTurn(std::vector<std::chrono::system_clock::time_point> times) {
    // The index is shared so that copies of the returned clock keep advancing the same sequence.
    // Reading beyond the last time makes at() throw, so a two-entry list also limits the generator
    // to two readings.
    auto index = std::make_shared<std::size_t>(0);
    return [times = std::move(times), index] { return times.at((*index)++); };
}

// One microsecond apart, so the expected texts for creation and start differ only while the
// timestamp format keeps microseconds.
const auto T1 = std::chrono::system_clock::time_point(std::chrono::microseconds(1767323045123456));
const auto T2 = T1 + std::chrono::microseconds(1);

// The id is the eight scripted words in hex with two digits forced: 0xcdef becomes 4def for the
// version, and 0xfedc becomes bedc because the top bits 11 of f are replaced by 10. The last four
// numbers, 9, 9, 9 and 1, put "me" first and leave the AI players in list order.
TEST(LocalMatchGenerator, SoloRecordDrawsTheIdFirstAndStartsAtMiddayOfDayOne) {
    // Eight id words, then the 4-player seat draw: Jack = AI-Player3, local seat first.
    ScriptedRandom random({0x0123, 0x4567, 0x89ab, 0xcdef, 0xfedc, 0xba98, 0x7654, 0x3210, 2, 0, 9, 9, 9, 1});
    const MatchEntity match = LocalMatchGenerator::MakeSoloMatchEntity(
        "me", "Me", "Easy", 4, Rules::MapType::Map4A, random, TimesInTurn({T1, T2}));

    EXPECT_THAT(random.Calls,
                ElementsAreArray(
                    Concat({Draws(8, "Range(0,65536)"), {"Range(0,3)", "Range(0,2)"}, Draws(4, "Next")})));
    // Version nibble 4 and variant 10xx, as any random GUID.
    EXPECT_EQ(match.Id, "0123456789ab4defbedcba9876543210");
    EXPECT_EQ(match.Season, 0);
    EXPECT_EQ(match.Type, "Solo");
    EXPECT_EQ(match.Difficulty, "Easy");
    EXPECT_EQ(match.NumPlayers, 4);
    EXPECT_EQ(match.MapType, "") << "locally made records leave the map empty";
    EXPECT_EQ(match.Day, 1);
    EXPECT_EQ(match.Phase, "Midday");
    EXPECT_FALSE(match.IsReverseOrder);
    EXPECT_EQ(match.TurnPlayerId, "me") << "the seat with order 0 moves first";
    EXPECT_EQ(match.Players.at("AI-Player3").Identity, "Jack");
    EXPECT_EQ(match.Tiles, LocalMatchGenerator::MakeTiles(Rules::MapType::Map4A));
    EXPECT_TRUE(match.ProvisionalVotes.empty());
    EXPECT_TRUE(match.FinalVotes.empty());
    ASSERT_EQ(match.InvestigationHistories.size(), 1u);
    EXPECT_EQ(match.InvestigationHistories[0],
              (Scripts::Match::Entities::InvestigationHistoryEntity{1, {}, {}, false}));
    EXPECT_EQ(match.Winner, "");
    EXPECT_EQ(match.MostVotedPlayer, nullptr);
    EXPECT_EQ(match.RoomId, "");
    EXPECT_FALSE(match.IsEnded);
    EXPECT_FALSE(match.IsInvalid);
    // One check covers all four limits, given that none of them is negative.
    EXPECT_EQ(match.TimeLimitInvestigation + match.TimeLimitCrime + match.TimeLimitProvisionalVote +
                  match.TimeLimitFinalVote,
              0);
    EXPECT_EQ(match.CreatedAt, Scripts::Match::Entities::FormatUtcTimestamp(T1));
    EXPECT_EQ(match.StartedAt, Scripts::Match::Entities::FormatUtcTimestamp(T2)) << "the clock is read again";
    // The end time is a JSON null, not an empty string, until the match has ended.
    EXPECT_TRUE(match.EndedAt.is_null());

    // Tokens follow the seats, off the board, so the whole board is open.
    std::vector<std::string> tokenIds;
    for (const auto& [id, token] : match.Tokens) {
        tokenIds.push_back(id);
        EXPECT_EQ(token.PlayerId, id);
        EXPECT_EQ(token.Position, (PositionEntity{-1, 3}));
        EXPECT_EQ(token.Identity, match.Players.at(id).Identity);
    }
    std::vector<std::string> seatIds;
    for (const auto& [id, player] : match.Players) {
        seatIds.push_back(id);
    }
    // Vector equality compares order as well, so the tokens must be stored in seat order, not just
    // for the same players.
    EXPECT_EQ(tokenIds, seatIds);
    EXPECT_EQ(match.FindMovableTiles(), match.Tiles);
}

// With an empty script each draw returns 0, which is enough because only the id is random here.
// The log of exactly eight draws proves that seats and identities are fixed and not drawn.
TEST(LocalMatchGenerator, TutorialRecordSeatsThePersonLastAsJackAndDrawsOnlyTheId) {
    ScriptedRandom random({});
    const MatchEntity match = LocalMatchGenerator::MakeTutorialMatchEntity(random, TimesInTurn({T1, T2}));

    EXPECT_THAT(random.Calls, ElementsAreArray(Draws(8, "Range(0,65536)")));
    EXPECT_EQ(match.Type, "Tutorial");
    EXPECT_EQ(match.Difficulty, "Tutorial");
    EXPECT_EQ(match.NumPlayers, 6);
    EXPECT_EQ(match.Tiles, LocalMatchGenerator::MakeTiles(Rules::MapType::Map6A));
    EXPECT_EQ(match.TurnPlayerId, "AI-Player1");
    const std::vector<std::pair<std::string, std::string>> expected{
        {"AI-Player1", "Detective"}, {"AI-Player2", "Detective"}, {"AI-Player3", "Detective"},
        {"AI-Player4", "Detective"}, {"AI-Player5", "Detective"}, {"Tutorial", "Jack"}};
    std::vector<std::pair<std::string, std::string>> seats;
    int order = 0;
    for (const auto& [id, player] : match.Players) {
        EXPECT_EQ(player.Order, order++) << id;
        seats.emplace_back(id, player.Identity);
    }
    EXPECT_EQ(seats, expected);
    EXPECT_EQ(match.Players.at("Tutorial").PlayerName, "You");
    EXPECT_EQ(match.Tokens.at("Tutorial").Identity, "Jack");
    EXPECT_EQ(match.FindJackPlayerId(), "Tutorial");
}

// Uses the overloads without a random source or clock, so only the shape of the id and its
// uniqueness can be checked. Creating records back to back is the point: ids must differ even when
// the calls follow each other immediately.
TEST(LocalMatchGenerator, ClockSeededRecordsGetDistinctLowerCaseHexIds) {
    std::set<std::string> ids;
    for (int i = 0; i < 20; ++i) {
        const auto match =
            LocalMatchGenerator::MakeSoloMatchEntity("me", "Me", "Easy", 6, Rules::MapType::Map6C);
        // MatchesRegex must match the whole string, so this also fixes the length: 12 + 1 + 3 + 1
        // + 15 = 32 digits, without dashes.
        EXPECT_THAT(match.Id, ::testing::MatchesRegex("[0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{15}"));
        ids.insert(match.Id);
        // CreatedAt is a JSON value; get<std::string>() throws when it holds null, so a missing
        // timestamp fails here as well as an empty one.
        EXPECT_FALSE(match.CreatedAt.get<std::string>().empty());
    }
    EXPECT_EQ(ids.size(), 20u);
    EXPECT_NE(LocalMatchGenerator::MakeTutorialMatchEntity().Id,
              LocalMatchGenerator::MakeTutorialMatchEntity().Id);
}

}  // namespace
}  // namespace Whitmoor::Tests
