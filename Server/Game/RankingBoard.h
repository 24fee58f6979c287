#pragma once
// One season's leaderboard of one ladder ("rankings"/{id}): the top players by rank points, best
// first. Detectives are board order 0, Jacks order 1.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Whitmoor::Server::Game {

struct RankingPlayerEntity {
    std::string PlayerId;
    std::string PlayerName;
    int Score = 0;
    std::string RankId;
    bool IsShinyName = false;
};

class RankingBoard {
public:
    enum class Side { Detective, Jack };

    static std::string BoardId(int season, Side side);
    // The board as a new season starts it: nobody on it.
    static RankingBoard Empty(int season, Side side);
    // A stored board; entries that are not well formed are dropped.
    static RankingBoard FromJson(const nlohmann::ordered_json& data, int season, Side side);
    nlohmann::ordered_json ToJson() const;

    // Puts the player at their new score, replacing an earlier entry of theirs; equal scores keep
    // whoever reached them first ahead. Keeps at most size entries.
    void Update(const RankingPlayerEntity& player, std::size_t size);

    const std::vector<RankingPlayerEntity>& Players() const { return _players; }

private:
    std::string _id;
    int _season = 0;
    Side _side = Side::Detective;
    std::vector<RankingPlayerEntity> _players;
};

}  // namespace Whitmoor::Server::Game
