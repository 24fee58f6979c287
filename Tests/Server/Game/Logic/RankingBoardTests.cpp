/*
 * Checks how a RankingBoard orders and trims its entries and how it is written to and read back
 * from JSON. Update receives a player's new score together with the largest number of entries to
 * keep, and the tests look at the board through Players() or ToJson() afterwards.
 */
#include <gtest/gtest.h>

#include "Server/Game/RankingBoard.h"

namespace Whitmoor::Tests::Game {
namespace {

using Server::Game::RankingBoard;
using Server::Game::RankingPlayerEntity;

// Flattens the board to "id:score" texts in board order, so one comparison covers order, scores
// and length.
std::vector<std::string> Order(const RankingBoard& board) {
    std::vector<std::string> ids;
    for (const auto& player : board.Players()) {
        ids.push_back(player.PlayerId + ":" + std::to_string(player.Score));
    }
    return ids;
}

TEST(RankingBoard, KeepsTheBestFirstAndOneEntryPerPlayer) {
    auto board = RankingBoard::Empty(0, RankingBoard::Side::Jack);
    board.Update({"a", "A", 50, "1", false}, 3);
    board.Update({"b", "B", 70, "1", false}, 3);
    board.Update({"c", "C", 50, "1", false}, 3);
    EXPECT_EQ(Order(board), (std::vector<std::string>{"b:70", "a:50", "c:50"}))
        << "equal scores: first reached first";
    // The entry for c is replaced, not added: 50 becomes 80 and c goes from last to first.
    board.Update({"c", "C", 80, "2", false}, 3);
    EXPECT_EQ(Order(board), (std::vector<std::string>{"c:80", "b:70", "a:50"}))
        << "a player moves, not doubles";
    board.Update({"d", "D", 10, "0", false}, 3);
    EXPECT_EQ(Order(board), (std::vector<std::string>{"c:80", "b:70", "a:50"}))
        << "below the top three: left off";
    // With the limit at 3, e enters at 60 and pushes out a, the lowest at 50.
    board.Update({"e", "E", 60, "1", false}, 3);
    EXPECT_EQ(Order(board), (std::vector<std::string>{"c:80", "b:70", "e:60"}));
}

TEST(RankingBoard, DocumentFormRoundTrips) {
    auto board = RankingBoard::Empty(3, RankingBoard::Side::Detective);
    board.Update({"a", "Alice", 120, "3", false}, 100);
    const auto json = board.ToJson();
    EXPECT_EQ(json["id"], "rank-s3-detective");
    EXPECT_EQ(json["matchType"], "Rank");
    EXPECT_EQ(json["season"], 3);
    EXPECT_EQ(json["order"], 0);
    EXPECT_EQ(json["rankingBy"], "detectiveRankPoint");
    EXPECT_EQ(json["rankingPlayers"][0]["playerName"], "Alice");
    EXPECT_EQ(RankingBoard::Empty(3, RankingBoard::Side::Jack).ToJson()["order"], 1);
    // Season and side are passed in again beside the JSON. Comparing the rewritten JSON with the
    // first one covers all fields that ToJson emits.
    const auto again = RankingBoard::FromJson(json, 3, RankingBoard::Side::Detective);
    EXPECT_EQ(again.ToJson(), json);
}

}  // namespace
}  // namespace Whitmoor::Tests::Game
