#pragma once
// One player's result breakdown, filled by whoever computes the result.

namespace Whitmoor::Scripts::Match::Entities {

struct MatchResultDetailEntity {
    int EntryCost = 0;
    int NumVotes = 0;
    int VotesPoint = 0;
    bool IsCorrectVote = false;
    int CorrectVotePoint = 0;
    bool IsWin = false;
    int ResultPoint = 0;

    // EntryCost + VotesPoint + CorrectVotePoint + ResultPoint.
    int GetResultTotal() const { return EntryCost + VotesPoint + CorrectVotePoint + ResultPoint; }
    friend bool operator==(const MatchResultDetailEntity&, const MatchResultDetailEntity&) = default;
};

}  // namespace Whitmoor::Scripts::Match::Entities
