/*
 * Converts between rank points and ranks through one table of borders, and works out how a match
 * moves a player. Apply computes the new points and rank while Unchanged passes the old ones
 * through; both clamp the rank first and fill the result through Describe.
 */
#include "Server/Game/RankLadder.h"

#include <algorithm>
#include <array>

namespace Whitmoor::Server::Game {

namespace {
// Indexed by rank. The values must ascend, because RankForPoints stops at the first border not
// reached.
constexpr std::array<int, RankLadder::TopRank + 1> Borders = {0,   40,  80,  120, 160, 200, 260, 320,
                                                              380, 460, 540, 620, 720, 820, 920, 1050};

// Borders are measured from the rank held before the match, even after a rank up. From rank 14,
// both the next rank and the one after are 15, with border 1050.
RankChange Describe(int points, int rank, int updatedPoints, int updatedRank) {
    RankChange change;
    change.PreviousRankPoint = points;
    change.UpdatedRankPoint = updatedPoints;
    change.PreviousRank = rank;
    change.UpdatedRank = updatedRank;
    change.PreviousBorderRankPoint = RankLadder::LowerBorder(rank);
    // Past the top there is nothing further to reach: the gauge ends at the top rank's border.
    change.NextRank = std::min(rank + 1, RankLadder::TopRank);
    change.NextBorderRankPoint = RankLadder::LowerBorder(change.NextRank);
    change.AfterNextRank = std::min(rank + 2, RankLadder::TopRank);
    change.AfterNextBorderRankPoint = RankLadder::LowerBorder(change.AfterNextRank);
    change.IsRankUp = updatedRank > rank;
    return change;
}
}  // namespace

int RankLadder::LowerBorder(int rank) {
    return Borders[static_cast<std::size_t>(std::clamp(rank, 0, TopRank))];
}

int RankLadder::Metal(int rank) {
    if (rank <= 0) {
        return 0;
    }
    if (rank <= 5) {
        return 1;
    }
    if (rank <= 8) {
        return 2;
    }
    if (rank <= 11) {
        return 3;
    }
    if (rank <= 14) {
        return 4;
    }
    return 5;
}

// 100 points pass the borders 40 and 80 but not 120, giving rank 2; negative points give 0.
int RankLadder::RankForPoints(int points) {
    int rank = 0;
    while (rank < TopRank && points >= Borders[static_cast<std::size_t>(rank + 1)]) {
        ++rank;
    }
    return rank;
}

std::optional<int> RankLadder::ParseRankId(const std::string& rankId) {
    // The two-character limit also keeps the sum below from overflowing.
    if (rankId.empty() || rankId.size() > 2 || (rankId.size() == 2 && rankId[0] == '0')) {
        return std::nullopt;
    }
    int rank = 0;
    for (char c : rankId) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        rank = rank * 10 + (c - '0');
    }
    if (rank > TopRank) {
        return std::nullopt;
    }
    return rank;
}

RankChange RankLadder::Apply(int points, int rank, int total) {
    rank = std::clamp(rank, 0, TopRank);
    // Rank 3 with 125 points and a total of -20 would fall to 105, so it stops at the border, 120.
    const int updatedPoints = std::max(points + total, LowerBorder(rank));
    // Rank 1 with 50 points gaining 100 has 150, enough for rank 3, but rises only to 2. The
    // points stay at 150, so the next match can lift the rank again.
    const int updatedRank = std::clamp(RankForPoints(updatedPoints), rank, std::min(rank + 1, TopRank));
    return Describe(points, rank, updatedPoints, updatedRank);
}

RankChange RankLadder::Unchanged(int points, int rank) {
    rank = std::clamp(rank, 0, TopRank);
    return Describe(points, rank, points, rank);
}

}  // namespace Whitmoor::Server::Game
