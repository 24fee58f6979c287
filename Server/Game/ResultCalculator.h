#pragma once
// The result of an online match from its final votes: the most-voted player (most final votes,
// then most provisional votes, then the lower seat order; nobody when no one voted), the winning
// side (the detectives exactly when that player is Jack), each player's points and, in rank
// matches, the move along the ladder of the side played. Pure: the caller reads and writes.
#include <map>
#include <string>
#include <vector>

#include "Scripts/Match/Entities/MatchEntity.h"
#include "Server/Game/RankLadder.h"
#include "Server/Game/RecordEntity.h"

namespace Whitmoor::Server::Game {

// A player's standing on both ladders before the match.
struct LadderStanding {
    int DetectivePoint = 0;
    int DetectiveRank = 0;
    int JackPoint = 0;
    int JackRank = 0;

    static LadderStanding FromRecord(const RecordEntity& record);
};

struct PlayerOutcome {
    std::string PlayerId;
    std::string PlayerName;
    std::string Identity;
    bool IsDetectiveSide = true;
    bool IsWin = false;
    bool IsCorrectVote = false;
    bool IsMostVoted = false;
    int NumVotes = 0;
    RankChange Change;  // on the ladder of the side played
};

struct MatchOutcome {
    Scripts::Match::Entities::MatchEntity Result;
    std::vector<PlayerOutcome> Players;  // in seat order
};

class ResultCalculator {
public:
    using Match = Scripts::Match::Entities::MatchEntity;

    // Empty when nobody received a final vote.
    static std::string MostVotedPlayerId(const Match& match);
    // The match in its "Result" phase, ended at endedAt. Players missing from standings stand at
    // zero. changesRanks: a rank match; otherwise the rank fields show the standing unchanged.
    static MatchOutcome Compute(const Match& match, const std::map<std::string, LadderStanding>& standings,
                                bool changesRanks, const std::string& endedAt);
    // Counts the match in a player's record of its season and type; rank matches also move the
    // record's standing on the side played. disconnected: the player had dropped out by the end.
    static void ApplyToRecord(RecordEntity& record, const PlayerOutcome& outcome, bool changesRanks,
                              bool disconnected);
};

}  // namespace Whitmoor::Server::Game
