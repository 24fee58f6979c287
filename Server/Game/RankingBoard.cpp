/*
 * Converts a leaderboard between its stored JSON and a list ordered by score, and places players
 * on it. The usual path is FromJson, Update, then ToJson. Only Update looks at the order, and it
 * assumes the list is already sorted: FromJson keeps entries as stored, so they must have been
 * saved best first.
 */
#include "Server/Game/RankingBoard.h"

#include <fmt/format.h>

#include <algorithm>

namespace Whitmoor::Server::Game {

using Json = nlohmann::ordered_json;

std::string RankingBoard::BoardId(int season, Side side) {
    return fmt::format("rank-s{}-{}", season, side == Side::Detective ? "detective" : "jack");
}

RankingBoard RankingBoard::Empty(int season, Side side) {
    RankingBoard board;
    board._id = BoardId(season, side);
    board._season = season;
    board._side = side;
    return board;
}

// The id, season and side come from the arguments, not from the data. Data without a player list
// gives an empty board.
RankingBoard RankingBoard::FromJson(const Json& data, int season, Side side) {
    RankingBoard board = Empty(season, side);
    if (!data.is_object() || !data.contains("rankingPlayers") || !data["rankingPlayers"].is_array()) {
        return board;
    }
    for (const auto& entry : data["rankingPlayers"]) {
        // Only the player id and an integer score are required; the other fields fall back to
        // defaults when absent. The contains tests must come first, since reading a missing key of
        // a const object is undefined.
        if (!entry.is_object() || !entry.contains("playerId") || !entry["playerId"].is_string() ||
            !entry.contains("score") || !entry["score"].is_number_integer()) {
            continue;
        }
        RankingPlayerEntity player;
        player.PlayerId = entry["playerId"].get<std::string>();
        player.PlayerName = entry.value("playerName", "");
        player.Score = entry["score"].get<int>();
        player.RankId = entry.value("rankId", "0");
        player.IsShinyName = entry.value("isShinyName", false);
        board._players.push_back(std::move(player));
    }
    return board;
}

Json RankingBoard::ToJson() const {
    Json players = Json::array();
    for (const auto& player : _players) {
        players.push_back(Json{{"playerId", player.PlayerId},
                               {"playerName", player.PlayerName},
                               {"score", player.Score},
                               {"rankId", player.RankId},
                               {"isShinyName", player.IsShinyName}});
    }
    const bool detective = _side == Side::Detective;
    return Json{{"id", _id},
                {"matchType", "Rank"},
                {"season", _season},
                {"rankingBy", detective ? "detectiveRankPoint" : "jackRankPoint"},
                {"order", detective ? 0 : 1},
                {"rankingPlayers", std::move(players)}};
}

void RankingBoard::Update(const RankingPlayerEntity& player, std::size_t size) {
    // Removing the old entry first keeps a player from appearing twice and lets a lower score move
    // them down.
    std::erase_if(_players,
                  [&](const RankingPlayerEntity& entry) { return entry.PlayerId == player.PlayerId; });
    // After every entry with the same or a higher score.
    const auto at = std::find_if(_players.begin(), _players.end(), [&](const RankingPlayerEntity& entry) {
        return entry.Score < player.Score;
    });
    // With scores 90, 70, 70, 50, a new 70 goes in just before the 50; when no score is lower it
    // goes at the end.
    _players.insert(at, player);
    // Cut after inserting, so a player who ranks below a full board drops off again at once.
    if (_players.size() > size) {
        _players.resize(size);
    }
}

}  // namespace Whitmoor::Server::Game
