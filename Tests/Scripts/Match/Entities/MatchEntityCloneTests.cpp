/*
 * Pins what a cloned match copies, what it shares with its source and when two matches count as
 * equal. Most tests start from one busy match, clone it, change one side and compare the two,
 * either as serialised documents or with the equality operator. The rule they establish is that
 * players, tiles, tokens, votes and histories are separate after a clone, while the most-voted
 * player and the result details stay shared pointers. Code that edits a clone has to respect that
 * difference.
 */
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Scripts/Match/Entities/MatchEntity.h"
#include "Scripts/Match/Entities/MatchEntityJson.h"
#include "Tests/Scripts/Match/Entities/MatchBuilder.h"

namespace Whitmoor::Tests {
namespace {

using Scripts::Match::Entities::MatchResultDetailEntity;
using Scripts::Match::Entities::ToDocument;
using Scripts::Match::Entities::VoteEntity;
using ::testing::ElementsAre;

// A mid-match record with something in every container, results included.
MatchEntity MakeBusyMatch() {
    auto match = MakeMatch(4, 1, "Rank");
    for (int i = 0; i < 4; ++i) {
        // The movable tiles are asked for again in each round, because every placement changes the
        // match and an earlier answer may no longer hold.
        match.PlaceToken(match.FindMovableTiles().front().Position);
    }
    match.ProvisionalVotes.push_back({Seat(0), Seat(1)});
    match.FinalVotes.insert_or_assign(Seat(2), {Seat(2), Seat(1)});
    // This is a copy of the player, not a pointer into Players, so later edits to that map entry
    // do not reach it.
    match.MostVotedPlayer = std::make_shared<MatchPlayerEntity>(match.Players.at(Seat(1)));
    match.Players.at(Seat(0)).ResultDetail = std::make_shared<MatchResultDetailEntity>();
    match.Players.at(Seat(0)).ResultDetail->EntryCost = -10;
    match.CreatedAt = "2026-01-02T03:04:05.000001Z";
    // This field takes any JSON value: an object here, a plain string in the equality test.
    match.EndedAt = nlohmann::ordered_json{{"seconds", 1}, {"nanos", 2}};
    return match;
}

TEST(MatchCloneTest, RuleOperationsOnACloneLeaveTheSourceAlone) {
    const auto source = MakeBusyMatch();
    // The document is kept as text, so later changes cannot alter it, and one comparison covers
    // every serialised field.
    const auto before = ToDocument(source).dump();

    auto clone = source.Clone();
    clone.CommitCrime(clone.FindCrimableTiles().front(), false);
    clone.PlaceToken(clone.FindMovableTiles().front().Position);
    clone.Phase = "ProvisionalVote";  // the vote checks its phase
    clone.UpdateProvisionalVote(Seat(3));
    clone.FinalVotes.insert_or_assign(Seat(3), {Seat(3), Seat(0)});
    clone.Players.at(Seat(3)).PlayerName = "renamed";

    EXPECT_EQ(ToDocument(source).dump(), before)
        << "players, tiles, tokens, votes and histories must be copies";
    // Guards the check above: if the operations had changed nothing at all, an unchanged source
    // would prove nothing.
    EXPECT_NE(ToDocument(clone).dump(), before);
}

TEST(MatchCloneTest, CopiesEverythingAndKeepsMapOrder) {
    auto source = MakeBusyMatch();
    // Insertion order that no sorted map would keep.
    source.Players.erase(Seat(0));
    source.Players.insert_or_assign("zz", source.Players.at(Seat(1)).Clone());
    // The copied player still carries p1 as its own id, so it is set to agree with its new key.
    source.Players.at("zz").PlayerId = "zz";

    const auto clone = source.Clone();
    EXPECT_EQ(ToDocument(clone), ToDocument(source));
    std::vector<std::string> ids;
    for (const auto& [id, player] : clone.Players) {
        ids.push_back(id);
    }
    EXPECT_THAT(ids, ElementsAre(Seat(1), Seat(2), Seat(3), "zz"));
}

TEST(MatchCloneTest, FinalVotesAreRebuiltUnderTheirVoters) {
    auto source = MakeMatch(4);
    // The key disagrees with the vote on purpose: the vote inside names p3 as its voter, with p1
    // as the target.
    source.FinalVotes.insert_or_assign("stale", {Seat(3), Seat(1)});
    source.FinalVotes.insert_or_assign(Seat(0), {Seat(0), Seat(1)});

    const auto clone = source.Clone();
    // Cloning files each vote under the voter it names and ignores the old key, so "stale" becomes
    // p3 and the count stays at two.
    ASSERT_EQ(clone.FinalVotes.size(), 2u);
    EXPECT_FALSE(clone.FinalVotes.contains("stale"));
    EXPECT_EQ(clone.FinalVotes.at(Seat(3)), (VoteEntity{Seat(3), Seat(1)}));
    // The p3 vote was inserted first, so it stays ahead of p0, where sorting by key would swap
    // them.
    EXPECT_EQ(clone.FinalVotes.begin()->first, Seat(3)) << "rebuilt in the source's order";
}

TEST(MatchCloneTest, SharesTheMostVotedPlayerAndResultDetails) {
    const auto source = MakeBusyMatch();
    auto clone = source.Clone();

    // Comparing the raw pointers proves that both records hold the same object, which equal
    // content alone would not.
    EXPECT_EQ(clone.MostVotedPlayer.get(), source.MostVotedPlayer.get());
    ASSERT_EQ(clone.Players.at(Seat(0)).ResultDetail.get(), source.Players.at(Seat(0)).ResultDetail.get());

    // A change inside the shared detail is seen by both records...
    clone.Players.at(Seat(0)).ResultDetail->VotesPoint = 6;
    // The source is const, yet its detail changes, because const does not reach through a shared
    // pointer. To change a result on one record only, give it a new detail instead of editing the
    // existing one.
    EXPECT_EQ(source.Players.at(Seat(0)).ResultDetail->VotesPoint, 6);
    // ...but a new detail written into the clone's player is the clone's alone.
    clone.Players.at(Seat(0)).ResultDetail = std::make_shared<MatchResultDetailEntity>();
    // The source still points at the old detail with its -10, as only the clone's pointer was
    // replaced.
    EXPECT_EQ(source.Players.at(Seat(0)).ResultDetail->EntryCost, -10);

    EXPECT_EQ(clone.CreatedAt, source.CreatedAt);
    EXPECT_EQ(clone.EndedAt, source.EndedAt);
}

TEST(MatchCloneTest, EqualityComparesContentNotSharing) {
    const auto source = MakeBusyMatch();
    auto clone = source.Clone();
    EXPECT_TRUE(clone == source);

    // Same content in a new detail and a new most-voted player is still equal.
    clone.Players.at(Seat(0)).ResultDetail =
        std::make_shared<MatchResultDetailEntity>(*source.Players.at(Seat(0)).ResultDetail);
    // The pointers now differ while the contents match, so equality has to look at the objects
    // behind them.
    clone.MostVotedPlayer = std::make_shared<MatchPlayerEntity>(*source.MostVotedPlayer);
    EXPECT_TRUE(clone == source);

    // The clone has had its own detail since the replacement above. With a shared one, this edit
    // would reach both records and they would still be equal.
    clone.Players.at(Seat(0)).ResultDetail->ResultPoint = 1;
    EXPECT_FALSE(clone == source) << "a different result detail";
    // Each further case starts from a fresh clone, so a single difference is responsible for each
    // unequal result.
    auto moved = source.Clone();
    moved.CommitCrime(moved.FindCrimableTiles().front(), false);
    EXPECT_FALSE(moved == source);
    auto stamped = source.Clone();
    stamped.EndedAt = "now";
    EXPECT_FALSE(stamped == source) << "timestamps count";
}

TEST(MatchCloneTest, ResultTotalSumsThePoints) {
    MatchResultDetailEntity detail;
    detail.EntryCost = -10;
    detail.NumVotes = 3;
    detail.VotesPoint = 6;
    detail.IsCorrectVote = true;
    detail.CorrectVotePoint = 5;
    detail.IsWin = true;
    detail.ResultPoint = 20;
    // The sum is -10 + 6 + 5 + 20 = 21. Counting the 3 votes as well would give 24.
    EXPECT_EQ(detail.GetResultTotal(), 21) << "NumVotes and the flags are not summed";
}

}  // namespace
}  // namespace Whitmoor::Tests
