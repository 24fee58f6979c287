#pragma once
// The rank ladder both sides climb: 16 ranks ("0" ROOKIE to "15" LEGEND), the rank points at which
// each begins, the entry cost of each metal, and how a match's points move a player along it.
// Ranks never fall: points stop at the lower border of the rank held, and one match lifts a
// player at most one rank.
#include <optional>
#include <string>

namespace Whitmoor::Server::Game {

// What one match did to one player's standing on the ladder of the side played.
struct RankChange {
    int PreviousRankPoint = 0;
    int UpdatedRankPoint = 0;
    int PreviousRank = 0;
    int UpdatedRank = 0;
    int PreviousBorderRankPoint = 0;
    int NextRank = 0;
    int NextBorderRankPoint = 0;
    int AfterNextRank = 0;
    int AfterNextBorderRankPoint = 0;
    bool IsRankUp = false;
};

class RankLadder {
public:
    static constexpr int TopRank = 15;

    // The rank point at which a rank begins; ranks past the top count as the top.
    static int LowerBorder(int rank);
    // 0 ROOKIE, 1 BRONZE, 2 SILVER, 3 GOLD, 4 PLATINUM, 5 LEGEND.
    static int Metal(int rank);
    // Rank points paid to enter a match: -5 per metal.
    static int EntryCost(int rank) { return -5 * Metal(rank); }
    // The highest rank whose border the points have reached.
    static int RankForPoints(int points);
    // "0" .. "15" exactly; nullopt for anything else ("05", "16", "").
    static std::optional<int> ParseRankId(const std::string& rankId);
    static std::string RankId(int rank) { return std::to_string(rank); }

    // A match worth total points to a player who held rank with points.
    static RankChange Apply(int points, int rank, int total);
    // The same fields for a match that changes nothing (room matches).
    static RankChange Unchanged(int points, int rank);
};

}  // namespace Whitmoor::Server::Game
