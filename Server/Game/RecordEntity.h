#pragma once
// A player's record for one season and match type, as stored under
// "recordSeasons/{season}/recordTypes/{type}/records/{player id}" and sent with the home data.
// The rank fields of the "Rank" record are the player's standing on both ladders.
#include <string>

#include <nlohmann/json.hpp>

namespace Whitmoor::Server::Game {

struct RecordEntity {
    std::string PlayerId;
    std::string PlayerName;
    int Season = 0;
    std::string Type;
    int Total = 0;
    int DetectiveTotal = 0;
    int DetectiveWin = 0;
    int DetectiveLose = 0;
    int DetectiveCorrectVote = 0;
    int DetectiveRankPoint = 0;
    std::string DetectiveRankId = "0";
    int JackTotal = 0;
    int JackWin = 0;
    int JackLose = 0;
    int JackPerfectCrime = 0;
    int ManiacsTotal = 0;
    int ManiacsWin = 0;
    int ManiacsLose = 0;
    int ManiacsMostVotes = 0;
    int JackRankPoint = 0;
    std::string JackRankId = "0";
    bool IsShinyName = false;
    int Disconnected = 0;
    nlohmann::ordered_json UpdatedAt;  // null until first stored
    nlohmann::ordered_json CreatedAt;

    // A new player's record: zeros and rank "0".
    static RecordEntity Empty(const std::string& playerId, const std::string& playerName, int season,
                              const std::string& type);
    // Missing or mistyped fields keep their defaults: a damaged record must not block a result.
    static RecordEntity FromJson(const nlohmann::ordered_json& data);
    // Keys in the order of the record's fields; absent timestamps are left out.
    nlohmann::ordered_json ToJson() const;
};

}  // namespace Whitmoor::Server::Game
