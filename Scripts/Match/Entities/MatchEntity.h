#pragma once
// The whole state of one match, and the rules that advance it. A published record is never changed
// in place: whoever acts clones it, applies exactly one operation and hands the clone to the model.
// Every move is checked by the same code that applies it: the Try operations answer with the reason
// an illegal move is refused and leave the record as it was; the plain operations throw
// WhitmoorException with that reason. Queries and operations throw WhitmoorException on an
// impossible record. Main thread on the client; any one thread at a time on the server.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Scripts/Common/OrderedMap.h"
#include "Scripts/Match/Entities/InvestigationHistoryEntity.h"
#include "Scripts/Match/Entities/MatchPlayerEntity.h"
#include "Scripts/Match/Entities/MoveResult.h"
#include "Scripts/Match/Entities/PositionEntity.h"
#include "Scripts/Match/Entities/SharedRecord.h"
#include "Scripts/Match/Entities/TileEntity.h"
#include "Scripts/Match/Entities/TokenEntity.h"
#include "Scripts/Match/Entities/VoteEntity.h"

namespace Whitmoor::Scripts::Match::Entities {

class MatchEntity {
public:
    // Number of crime tiles after which the investigation ends.
    static constexpr int _maxNumCrime = 2;

    std::string Id;
    int Season = 0;
    std::string Type;
    int NumPlayers = 0;
    std::string MapType;
    std::string Difficulty;
    int Day = 0;
    std::string Phase;
    bool IsReverseOrder = false;
    std::string TurnPlayerId;
    Scripts::Common::OrderedMap<std::string, MatchPlayerEntity> Players;
    std::vector<TileEntity> Tiles;
    Scripts::Common::OrderedMap<std::string, TokenEntity> Tokens;
    std::vector<VoteEntity> ProvisionalVotes;
    Scripts::Common::OrderedMap<std::string, VoteEntity> FinalVotes;
    std::vector<InvestigationHistoryEntity> InvestigationHistories;
    std::string Winner;
    // Shared by clones; null until the result.
    SharedRecord<MatchPlayerEntity> MostVotedPlayer;
    int TimeLimitInvestigation = 0;
    int TimeLimitCrime = 0;
    int TimeLimitProvisionalVote = 0;
    int TimeLimitFinalVote = 0;
    bool IsEnded = false;
    std::string RoomId;
    bool IsInvalid = false;
    // Untyped timestamps, kept as the document gave them; null means absent.
    nlohmann::ordered_json CreatedAt;
    nlohmann::ordered_json StartedAt;
    nlohmann::ordered_json EndedAt;

    // Deep copy of players, tiles, tokens, votes and histories; MostVotedPlayer, each player's
    // ResultDetail and the timestamps stay shared. FinalVotes is rebuilt keyed by VoterId.
    MatchEntity Clone() const;
    // Value equality of every field (shared children by content), so a move can be checked by
    // applying it to a clone and comparing with the record a client sent.
    friend bool operator==(const MatchEntity&, const MatchEntity&) = default;

    // Queries.
    float GetTimeLimit() const;
    int GetTotalSteps() const;
    bool IsMyTurn(const std::string& myId) const;
    int GetCurrentOrder() const;
    bool IsFinishedFinalVote(const std::string& playerId) const;
    bool Has2CrimeTiles() const;
    bool IsEndProvisionalVotePhase() const;
    bool IsEndMidday() const;
    std::string FindJackPlayerId() const;
    std::string FindNextPlayerId() const;
    std::string FindFirstPlayerId() const;
    std::vector<TileEntity> FindMovableTiles() const;
    std::vector<TileEntity> FindCrimableTiles() const;
    // Appends an empty history when day is one past the last; any other day outside the list
    // throws std::out_of_range.
    InvestigationHistoryEntity& FindHistory(int day);
    std::optional<TileEntity> FindCrimeTileLastNight() const;
    bool CanSkipCrime() const;

    // Whether a move is legal now, without applying it. A crime takes a free tile next to Jack's
    // token; with no such tile the night can only end in a forced skip, and a voluntary skip needs
    // CanSkipCrime() as well.
    MoveResult CheckPlaceToken(const PositionEntity& tokenPosition) const;
    MoveResult CheckCommitCrime(const std::optional<TileEntity>& tileEntity, bool isForceSkipCrime) const;
    MoveResult CheckProvisionalVote(const std::string& votedPlayerId) const;

    // Checked moves: applied when legal, otherwise the record is left unchanged.
    MoveResult TryPlaceToken(const PositionEntity& tokenPosition);
    MoveResult TryCommitCrime(const std::optional<TileEntity>& tileEntity, bool isForceSkipCrime);
    MoveResult TryUpdateProvisionalVote(const std::string& votedPlayerId);

    // Operations. The three moves throw WhitmoorException with the reason when illegal.
    InvestigationHistoryEntity& MakeNewInvestigationHistory(int day);
    void PlaceToken(const PositionEntity& tokenPosition);
    void CommitCrime(const std::optional<TileEntity>& tileEntity, bool isForceSkipCrime);
    void UpdateProvisionalVote(const std::string& votedPlayerId);

private:
    void ApplyPlaceToken(const PositionEntity& tokenPosition);
    void ApplyCommitCrime(const std::optional<TileEntity>& tileEntity, bool isForceSkipCrime);
    void ApplyProvisionalVote(const std::string& votedPlayerId);
};

}  // namespace Whitmoor::Scripts::Match::Entities
