/*
 * Checks how votes turn into a winner, points, ladder changes and record counts. Each test builds
 * the same five-seat table in its final vote, adds votes, and passes the match to
 * ResultCalculator::Compute together with the ladder standings by player id, a flag that decides
 * whether ranks move, and the end time. Compute's outcome holds the finished match in Result and
 * the per-player results in Players, which ApplyToRecord then adds to a player's record.
 */
#include <gtest/gtest.h>

#include "Server/Game/ResultCalculator.h"
#include "Tests/Server/Game/Support/MatchTestData.h"

namespace Whitmoor::Tests::Game {
namespace {

using Server::Game::LadderStanding;
using Server::Game::RecordEntity;
using Server::Game::ResultCalculator;

// A five-player match in its final vote with a known table: p0 Jack, p1 the Maniac, p2..p4
// detectives; seat order = the number in the id.
MatchEntity FinalVoteTable(const std::string& type = "Rank") {
    // The match is really played up to this phase. Seats and identities are then overwritten,
    // because the tests need to know who holds which role, and votes gathered on the way are
    // cleared so that only the votes a test adds count.
    MatchEntity match = PlayUntil(MakeTestMatch(5, type), "FinalVote");
    const char* identities[] = {"Jack", "Maniacs", "Detective", "Detective", "Detective"};
    for (int i = 0; i < 5; ++i) {
        auto& seat = match.Players.at("p" + std::to_string(i));
        seat.Order = i;
        seat.Identity = identities[i];
    }
    match.ProvisionalVotes.clear();
    match.FinalVotes.clear();
    return match;
}

// Final votes are keyed by voter, so a second call for the same voter replaces the first vote.
void Vote(MatchEntity& match, const std::string& voter, const std::string& voted) {
    match.FinalVotes.insert_or_assign(voter, {voter, voted});
}

// Provisional votes form a list, so each call adds one, even for the same voter.
void Provisional(MatchEntity& match, const std::string& voter, const std::string& voted) {
    match.ProvisionalVotes.push_back({voter, voted});
}

// Returns a reference into the given match, which must therefore outlive it. The callers keep the
// result in a local variable. An unknown id makes at() throw.
const Scripts::Match::Entities::MatchResultDetailEntity& Detail(const MatchEntity& result,
                                                                const std::string& id) {
    return *result.Players.at(id).ResultDetail;
}

TEST(ResultCalculator, DetectivesWinWhenJackIsMostVoted) {
    auto match = FinalVoteTable();
    Vote(match, "p2", "p0");
    Vote(match, "p3", "p0");
    Vote(match, "p4", "p1");
    Vote(match, "p1", "p2");
    Vote(match, "p0", "p2");
    // The votes give p0 and p2 two each and p1 one. The provisional list is empty, so the tie
    // falls to the lower seat, p0, and Jack is caught. The empty standings leave the entry cost at
    // zero, which keeps it out of the totals below.
    const auto outcome = ResultCalculator::Compute(match, {}, true, "2026-01-01T00:10:00.000000Z");
    const auto& result = outcome.Result;
    EXPECT_EQ(result.Phase, "Result");
    EXPECT_EQ(result.Winner, "Detective");
    ASSERT_TRUE(result.MostVotedPlayer);
    EXPECT_EQ(result.MostVotedPlayer->PlayerId, "p0");
    EXPECT_TRUE(result.IsEnded);
    EXPECT_EQ(result.EndedAt, "2026-01-01T00:10:00.000000Z");

    // Jack: 2 votes -> -6, loss -10.
    EXPECT_EQ(Detail(result, "p0").NumVotes, 2);
    EXPECT_EQ(Detail(result, "p0").VotesPoint, -6);
    EXPECT_FALSE(Detail(result, "p0").IsWin);
    EXPECT_EQ(Detail(result, "p0").ResultPoint, -10);
    // Maniac: one vote -> +5, loses with Jack.
    EXPECT_EQ(Detail(result, "p1").VotesPoint, 5);
    EXPECT_FALSE(Detail(result, "p1").IsWin);
    // p2: two votes, but only from Jack's side, so no penalty; a correct vote.
    EXPECT_EQ(Detail(result, "p2").NumVotes, 2);
    EXPECT_EQ(Detail(result, "p2").VotesPoint, 0);
    EXPECT_TRUE(Detail(result, "p2").IsCorrectVote);
    EXPECT_EQ(Detail(result, "p2").CorrectVotePoint, 10);
    EXPECT_EQ(Detail(result, "p2").ResultPoint, 30);
    // p4 voted the Maniac: no correct-vote points.
    EXPECT_FALSE(Detail(result, "p4").IsCorrectVote);
    EXPECT_EQ(Detail(result, "p4").CorrectVotePoint, 0);
    EXPECT_EQ(Detail(result, "p4").GetResultTotal(), 30);
}

TEST(ResultCalculator, DetectiveLosesThreePerVoteFromDetectives) {
    auto match = FinalVoteTable();
    Vote(match, "p3", "p2");
    Vote(match, "p4", "p2");
    Vote(match, "p0", "p2");
    // Three votes fall on p2, but the one from Jack costs nothing: 2 x -3 = -6.
    const auto result = ResultCalculator::Compute(match, {}, true, "t").Result;
    EXPECT_EQ(Detail(result, "p2").NumVotes, 3);
    EXPECT_EQ(Detail(result, "p2").VotesPoint, -6);
    EXPECT_EQ(result.Winner, "Jack") << "a detective was accused";
}

// One row for the choice of the accused player. Final and Provisional hold voter and voted pairs,
// applied in the order listed.
struct MostVotedCase {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> Final;
    std::vector<std::pair<std::string, std::string>> Provisional;
    std::string MostVoted;  // empty: nobody
    std::string Winner;
};

class MostVoted : public ::testing::TestWithParam<MostVotedCase> {};

TEST_P(MostVoted, FollowsVotesThenProvisionalVotesThenSeatOrder) {
    auto match = FinalVoteTable();
    for (const auto& [voter, voted] : GetParam().Final) {
        Vote(match, voter, voted);
    }
    for (const auto& [voter, voted] : GetParam().Provisional) {
        Provisional(match, voter, voted);
    }
    EXPECT_EQ(ResultCalculator::MostVotedPlayerId(match), GetParam().MostVoted);
    const auto result = ResultCalculator::Compute(match, {}, true, "t").Result;
    EXPECT_EQ(result.Winner, GetParam().Winner);
    // MostVotedPlayer is null when nobody was voted for, so it is mapped to the empty id that the
    // table uses for nobody.
    EXPECT_EQ(result.MostVotedPlayer ? result.MostVotedPlayer->PlayerId : "", GetParam().MostVoted);
}

// In the second row p0 and p4 have one final vote each, and p4 leads the provisional votes 2 to 1.
// In the third, p0 and p4 tie with no provisional votes, so seat 0 goes before seat 4. In the
// fourth, a provisional vote alone accuses nobody, so Jack's side wins.
INSTANTIATE_TEST_SUITE_P(
    Cases, MostVoted,
    ::testing::Values(
        MostVotedCase{"MostFinalVotes", {{"p2", "p3"}, {"p4", "p3"}, {"p3", "p0"}}, {}, "p3", "Jack"},
        MostVotedCase{"TieGoesToMoreProvisionalVotes",
                      {{"p2", "p0"}, {"p3", "p4"}},
                      {{"p2", "p4"}, {"p3", "p4"}, {"p4", "p0"}},
                      "p4",
                      "Jack"},
        MostVotedCase{"FullTieGoesToTheLowerSeat", {{"p2", "p4"}, {"p3", "p0"}}, {}, "p0", "Detective"},
        MostVotedCase{"NoVotesMeansJacksSideWins", {}, {{"p2", "p0"}}, "", "Jack"},
        MostVotedCase{"AManiacAccusedWinsForJack", {{"p2", "p1"}, {"p3", "p1"}}, {}, "p1", "Jack"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ResultCalculator, JackWithoutVotesGainsTen) {
    auto match = FinalVoteTable();
    Vote(match, "p2", "p3");
    const auto result = ResultCalculator::Compute(match, {}, true, "t").Result;
    EXPECT_EQ(Detail(result, "p0").VotesPoint, 10);
    EXPECT_TRUE(Detail(result, "p0").IsWin);
    // No votes give 10 and the win gives 30. There is no entry cost without a standing.
    EXPECT_EQ(Detail(result, "p0").GetResultTotal(), 40);
}

TEST(ResultCalculator, RankMatchesMoveTheLadderOfTheSidePlayed) {
    auto match = FinalVoteTable();
    Vote(match, "p2", "p0");
    Vote(match, "p3", "p0");
    std::map<std::string, LadderStanding> standings;
    // The fields are detective points and rank, then Jack points and rank. Both pairs are filled
    // with different values for p2, so using the wrong side would show in the results.
    standings["p2"] = LadderStanding{100, 2, 500, 9};  // BRONZE 4 detective, GOLD 3 Jack
    standings["p0"] = LadderStanding{0, 0, 465, 9};    // GOLD 3 Jack: entry -15

    const auto rank = ResultCalculator::Compute(match, standings, true, "t");
    const auto& detective = rank.Result.Players.at("p2");
    EXPECT_EQ(Detail(rank.Result, "p2").EntryCost, -5);
    EXPECT_EQ(detective.PreviousRankPoint, 100);
    // Entry cost, correct vote and win add up to 135, which is past 120, where rank 3 begins. The
    // votes on p2 add nothing, as there are none.
    EXPECT_EQ(detective.UpdatedRankPoint, 100 - 5 + 10 + 30);
    EXPECT_EQ(detective.PreviousRankId, "2");
    EXPECT_EQ(detective.UpdatedRankId, "3");
    EXPECT_TRUE(detective.IsRankUp);
    EXPECT_EQ(detective.NextBorderRankPoint, 120);
    const auto& jack = rank.Result.Players.at("p0");
    EXPECT_EQ(Detail(rank.Result, "p0").EntryCost, -15);
    EXPECT_EQ(jack.UpdatedRankPoint, 460) << "-15 -6 -10 from 465 stops at GOLD 3's border";
    EXPECT_EQ(jack.UpdatedRankId, "9");

    // Same votes and standings with the flag off: the details are still computed, but points and
    // rank keep their earlier values.
    const auto room = ResultCalculator::Compute(match, standings, false, "t");
    EXPECT_EQ(room.Result.Players.at("p2").UpdatedRankPoint, 100) << "rooms change no rank";
    EXPECT_EQ(room.Result.Players.at("p2").UpdatedRankId, "2");
    EXPECT_FALSE(room.Result.Players.at("p2").IsRankUp);
    EXPECT_TRUE(room.Result.Players.at("p2").ResultDetail != nullptr);
}

TEST(ResultCalculator, RecordsCountEachIdentity) {
    auto match = FinalVoteTable();
    Vote(match, "p2", "p1");
    Vote(match, "p3", "p1");
    Vote(match, "p4", "p0");
    const auto outcome = ResultCalculator::Compute(match, {}, true, "t");
    std::map<std::string, RecordEntity> records;
    for (const auto& player : outcome.Players) {
        auto& record = records[player.PlayerId];
        // The last argument marks p4 alone as disconnected, which is what the Disconnected count
        // below rests on. operator[] has just created a zeroed record, so each count starts from
        // 0.
        ResultCalculator::ApplyToRecord(record, player, true, player.PlayerId == "p4");
    }
    EXPECT_EQ(records["p0"].JackTotal, 1);
    // p1 has two votes and p0 one, so the Maniac is accused and Jack's side wins.
    EXPECT_EQ(records["p0"].JackWin, 1);
    EXPECT_EQ(records["p0"].JackPerfectCrime, 0) << "one vote fell on Jack";
    EXPECT_EQ(records["p1"].ManiacsWin, 1);
    EXPECT_EQ(records["p1"].ManiacsMostVotes, 1);
    EXPECT_EQ(records["p4"].DetectiveLose, 1);
    EXPECT_EQ(records["p4"].DetectiveCorrectVote, 1);
    EXPECT_EQ(records["p4"].Disconnected, 1);
    // p2 voted for the Maniac, which counts as no correct vote although p1 was the most voted.
    EXPECT_EQ(records["p2"].DetectiveCorrectVote, 0);
    EXPECT_EQ(records["p2"].Total, 1);
    EXPECT_EQ(records["p1"].JackRankPoint, outcome.Result.Players.at("p1").UpdatedRankPoint)
        << "a Maniac climbs the Jack ladder";
    EXPECT_EQ(records["p1"].DetectiveRankPoint, 0);
}

}  // namespace
}  // namespace Whitmoor::Tests::Game
