/*
 * Checks the documents a new match starts from, for both ways of making one. An online match is
 * built in one call from a plan and its full list of seats; a room match begins with its creator,
 * gains seats one by one and is then completed into the same kind of starting state. Random draws
 * come from seeded generators, so even the statistical checks give the same result on each run.
 * The last test covers the presence and chat documents derived from a finished match.
 */
#include <gtest/gtest.h>

#include <map>

#include "Scripts/Match/Entities/MatchEntityJson.h"
#include "Server/Game/MatchFactory.h"
#include "Tests/Server/Game/Support/MatchTestData.h"

namespace Whitmoor::Tests::Game {
namespace {

using Server::Game::MatchFactory;
using Server::Game::MatchPlan;
using Server::Game::SeatRequest;

// Makes players p0, p1 and so on. jackTickets holds the indices of those who ask to be Jack, so
// {1, 3} means p1 and p3. The last flag, false here, is what later shows up as IsJoined.
std::vector<SeatRequest> Seats(int count, std::vector<int> jackTickets = {}) {
    std::vector<SeatRequest> seats;
    for (int i = 0; i < count; ++i) {
        const bool jack = std::find(jackTickets.begin(), jackTickets.end(), i) != jackTickets.end();
        seats.push_back({"p" + std::to_string(i), "P" + std::to_string(i), jack, false});
    }
    return seats;
}

TEST(MatchFactory, MakesTheStartingStateOfAnOnlineMatch) {
    MatchPlan plan;
    plan.Id = "abc";
    plan.Type = "Rank";
    plan.Season = 2;
    // Different numbers make a mix-up visible: the first must arrive as the investigation limit
    // and the fourth as the final vote limit. The room test below checks the third, the
    // provisional vote.
    plan.Limits = {31, 32, 15, 34};
    plan.Now = "2026-01-01T00:00:00.000000Z";
    auto random = Scripts::Common::Random::MakeSeededRandom(9);
    const auto match = MatchFactory::MakeMatch(plan, Seats(6), *random);
    EXPECT_EQ(match.Players.size(), 6u);
    EXPECT_EQ(match.NumPlayers, 6);
    EXPECT_EQ(match.Tiles.size(), 12u);
    // The map type begins with the number of players; only that first character is fixed here.
    EXPECT_EQ(match.MapType.substr(0, 1), "6");
    EXPECT_EQ(match.Day, 1);
    EXPECT_EQ(match.Phase, "Midday");
    EXPECT_FALSE(match.IsReverseOrder);
    EXPECT_EQ(match.Players.at(match.TurnPlayerId).Order, 0);
    // Day 1 has its history entry from the start, because moves look it up at index Day - 1.
    ASSERT_EQ(match.InvestigationHistories.size(), 1u);
    EXPECT_TRUE(match.InvestigationHistories[0].Tokens.empty());
    int order = 0;
    for (const auto& [id, seat] : match.Players) {
        // Walking the container must give orders 0, 1, 2 and so on, so code that iterates over
        // Players may rely on seat order.
        EXPECT_EQ(seat.Order, order++) << "seats are stored in seat order";
        EXPECT_FALSE(seat.IsJoined);
        EXPECT_EQ(match.Tokens.at(id).Position, (Scripts::Match::Entities::PositionEntity{-1, 3}));
    }
    EXPECT_EQ(match.TimeLimitInvestigation, 31);
    EXPECT_EQ(match.TimeLimitFinalVote, 34);
    EXPECT_EQ(match.Season, 2);
    EXPECT_EQ(match.StartedAt, plan.Now);
    EXPECT_TRUE(match.EndedAt.is_null());
    EXPECT_NO_THROW(match.FindJackPlayerId());
}

TEST(MatchFactory, DrawsJackAmongThoseWhoAskedAndAManiacHalfTheTime) {
    MatchPlan plan;
    plan.Id = "m";
    plan.Type = "Rank";
    std::map<std::string, int> jacks;
    std::map<int, int> maniacsPerMatch;
    std::map<int, int> ordersOfP0;
    // Each seed makes one match, and the maps tally what came up over all 400.
    for (std::uint64_t seed = 0; seed < 400; ++seed) {
        auto random = Scripts::Common::Random::MakeSeededRandom(seed);
        const auto match = MatchFactory::MakeMatch(plan, Seats(5, {1, 3}), *random);
        ++jacks[match.FindJackPlayerId()];
        // The number of Maniacs in this match becomes the key, so the map's size tells how many
        // different counts occurred.
        ++maniacsPerMatch[static_cast<int>(
            std::count_if(match.Players.begin(), match.Players.end(),
                          [](const auto& e) { return e.second.Identity == "Maniacs"; }))];
        ++ordersOfP0[match.Players.at("p0").Order];
    }
    EXPECT_EQ(jacks.size(), 2u) << "only p1 and p3 asked to be Jack";
    EXPECT_TRUE(jacks.count("p1") && jacks.count("p3"));
    // The size is checked before the lookups below, since operator[] adds a missing key and would
    // make the map look complete.
    EXPECT_EQ(maniacsPerMatch.size(), 2u) << "zero or one Maniac";
    // A fair draw gives about 200 of 400 with a standard deviation of 10, so 150 leaves a margin
    // of five deviations.
    EXPECT_GT(maniacsPerMatch[1], 150);
    EXPECT_GT(maniacsPerMatch[0], 150);
    EXPECT_EQ(ordersOfP0.size(), 5u) << "seat orders are shuffled";

    // If four players could get a Maniac half the time, missing it in all 50 seeds would have a
    // chance of one in 2^50.
    for (std::uint64_t seed = 0; seed < 50; ++seed) {
        auto random = Scripts::Common::Random::MakeSeededRandom(seed);
        const auto four = MatchFactory::MakeMatch(plan, Seats(4), *random);
        EXPECT_EQ(four.MapType, "4A");
        for (const auto& [id, seat] : four.Players) {
            EXPECT_NE(seat.Identity, "Maniacs") << "never a Maniac with four players";
        }
    }
}

TEST(MatchFactory, ARoomCompletesIntoTheStartingState) {
    MatchPlan plan;
    plan.Id = "r";
    plan.Type = "Room";
    plan.MapType = "5A";
    plan.RoomId = "12345";
    plan.Limits = {30, 30, 60, 30};
    // NumPlayers is the planned size from the outset, while Players grows with each seat: 5
    // against 1 at this point.
    auto room = MatchFactory::MakeRoomMatch(plan, 5, {"creator", "C", false, false});
    EXPECT_EQ(room.Players.size(), 1u);
    EXPECT_EQ(room.NumPlayers, 5);
    for (int i = 1; i < 5; ++i) {
        MatchFactory::AddRoomSeat(room, {"j" + std::to_string(i), "J", false, true});
    }
    auto random = Scripts::Common::Random::MakeSeededRandom(4);
    // Call this once the last seat is taken. The start time is passed in here, as a room may wait
    // long after its plan was made.
    MatchFactory::CompleteRoomMatch(room, "2026-01-01T00:00:00.000000Z", *random);
    EXPECT_FALSE(room.Players.at("creator").IsJoined) << "the creator's own client joins last";
    EXPECT_TRUE(room.Players.at("j1").IsJoined);
    EXPECT_EQ(room.MapType, "5A");
    EXPECT_EQ(room.RoomId, "12345");
    EXPECT_EQ(room.TimeLimitProvisionalVote, 60);
    EXPECT_EQ(room.Tokens.size(), 5u);
    EXPECT_EQ(room.Players.at(room.TurnPlayerId).Order, 0);
    EXPECT_NO_THROW(room.FindJackPlayerId());
    EXPECT_EQ(room.StartedAt, "2026-01-01T00:00:00.000000Z");
}

TEST(MatchFactory, PresenceAndChatDocumentsHoldEveryPlayer) {
    const auto match = MakeTestMatch(4);
    const auto connection = MatchFactory::MakeConnectionStatus(match);
    const auto client = MatchFactory::MakeClientStatus(match, "t");
    const auto chat = MatchFactory::MakeEmotionChat(match, "t");
    for (const auto& [id, seat] : match.Players) {
        EXPECT_EQ(connection["players"][id]["playerId"], id);
        // The seat with order 0 starts as master client, the same seat that has the first turn.
        EXPECT_EQ(client["players"][id]["isMasterClient"], seat.Order == 0);
        EXPECT_EQ(client["players"][id]["isDisconnected"], false);
        EXPECT_EQ(chat["messages"][id], nlohmann::ordered_json::array());
    }
    EXPECT_EQ(chat["matchId"], match.Id);
}

}  // namespace
}  // namespace Whitmoor::Tests::Game
