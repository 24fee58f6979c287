#include "Scripts/Match/Entities/MatchEntity.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>

#include <fmt/format.h>

#include "Scripts/Common/Constants.h"
#include "Scripts/Common/Extensions/EnumExtensions.h"
#include "Scripts/Common/WhitmoorException.h"

namespace Whitmoor::Scripts::Match::Entities {
namespace {

using Scripts::Common::WhitmoorException;
using GameConstants = Scripts::Common::Constants;

// The stored strings the rules compare against, made once: the server re-runs these rules on every
// move, so they must not allocate on each query.
struct StoredNames {
    std::string Midday;
    std::string Night;
    std::string ProvisionalVote;
    std::string FinalVote;
    std::string Jack;
    std::string Solo;
    std::string Replay;
};

const StoredNames& Names() {
    using Scripts::Common::Extensions::GetDescription;
    static const StoredNames names{
        GetDescription(GameConstants::MatchPhase::Midday),
        GetDescription(GameConstants::MatchPhase::Night),
        GetDescription(GameConstants::MatchPhase::ProvisionalVote),
        GetDescription(GameConstants::MatchPhase::FinalVote),
        GetDescription(GameConstants::IdentityType::Jack),
        GetDescription(GameConstants::MatchType::Solo),
        GetDescription(GameConstants::MatchType::Replay),
    };
    return names;
}

bool IsOccupied(const Scripts::Common::OrderedMap<std::string, TokenEntity>& tokens, const PositionEntity& position) {
    return std::any_of(tokens.begin(), tokens.end(),
                       [&](const auto& entry) { return entry.second.Position.IsSamePosition(position); });
}

bool IsFree(const TileEntity& tile, const Scripts::Common::OrderedMap<std::string, TokenEntity>& tokens) {
    return !tile.IsCrime && !IsOccupied(tokens, tile.Position);
}

}  // namespace

MatchEntity MatchEntity::Clone() const {
    MatchEntity clone;
    clone.Id = Id;
    clone.Season = Season;
    clone.Type = Type;
    clone.NumPlayers = NumPlayers;
    clone.MapType = MapType;
    clone.Difficulty = Difficulty;
    clone.Day = Day;
    clone.Phase = Phase;
    clone.IsReverseOrder = IsReverseOrder;
    clone.TurnPlayerId = TurnPlayerId;
    // Every child record is a value (PlayerEntity shares only its ResultDetail pointer), so copying
    // the containers is the deep copy.
    clone.Players = Players;
    clone.Tiles = Tiles;
    clone.Tokens = Tokens;
    clone.ProvisionalVotes = ProvisionalVotes;
    // Rebuilt from the votes themselves, so a vote filed under a stale key lands under its voter.
    clone.FinalVotes.reserve(FinalVotes.size());
    for (const auto& [key, vote] : FinalVotes) {
        clone.FinalVotes.insert_or_assign(vote.VoterId, vote.Clone());
    }
    clone.InvestigationHistories = InvestigationHistories;
    clone.Winner = Winner;
    clone.MostVotedPlayer = MostVotedPlayer;
    clone.TimeLimitInvestigation = TimeLimitInvestigation;
    clone.TimeLimitCrime = TimeLimitCrime;
    clone.TimeLimitProvisionalVote = TimeLimitProvisionalVote;
    clone.TimeLimitFinalVote = TimeLimitFinalVote;
    clone.IsEnded = IsEnded;
    clone.RoomId = RoomId;
    clone.IsInvalid = IsInvalid;
    clone.CreatedAt = CreatedAt;
    clone.StartedAt = StartedAt;
    clone.EndedAt = EndedAt;
    return clone;
}

bool operator==(const MatchEntity& a, const MatchEntity& b) {
    const bool sameMostVoted =
        a.MostVotedPlayer == b.MostVotedPlayer ||
        (a.MostVotedPlayer && b.MostVotedPlayer && *a.MostVotedPlayer == *b.MostVotedPlayer);
    // Cheap scalars first: most mismatches of a bad move show there.
    return a.Day == b.Day && a.Phase == b.Phase && a.TurnPlayerId == b.TurnPlayerId &&
           a.IsReverseOrder == b.IsReverseOrder && a.Id == b.Id && a.Season == b.Season && a.Type == b.Type &&
           a.NumPlayers == b.NumPlayers && a.MapType == b.MapType && a.Difficulty == b.Difficulty &&
           a.Tokens == b.Tokens && a.Tiles == b.Tiles && a.Players == b.Players &&
           a.ProvisionalVotes == b.ProvisionalVotes && a.FinalVotes == b.FinalVotes &&
           a.InvestigationHistories == b.InvestigationHistories && a.Winner == b.Winner && sameMostVoted &&
           a.TimeLimitInvestigation == b.TimeLimitInvestigation && a.TimeLimitCrime == b.TimeLimitCrime &&
           a.TimeLimitProvisionalVote == b.TimeLimitProvisionalVote &&
           a.TimeLimitFinalVote == b.TimeLimitFinalVote && a.IsEnded == b.IsEnded && a.RoomId == b.RoomId &&
           a.IsInvalid == b.IsInvalid && a.CreatedAt == b.CreatedAt && a.StartedAt == b.StartedAt &&
           a.EndedAt == b.EndedAt;
}

float MatchEntity::GetTimeLimit() const {
    const auto& names = Names();
    if (Phase == names.Night) {
        return static_cast<float>(TimeLimitCrime);
    }
    if (Phase == names.ProvisionalVote) {
        return static_cast<float>(TimeLimitProvisionalVote);
    }
    if (Phase == names.FinalVote) {
        return static_cast<float>(TimeLimitFinalVote);
    }
    return static_cast<float>(TimeLimitInvestigation);
}

int MatchEntity::GetTotalSteps() const {
    return (static_cast<int>(InvestigationHistories.size()) + 1) * (NumPlayers + 1);
}

bool MatchEntity::IsMyTurn(const std::string& myId) const {
    const auto& names = Names();
    if (Type == names.Replay) {
        return false;
    }
    if (Phase == names.FinalVote) {
        return true;
    }
    return TurnPlayerId == myId;
}

int MatchEntity::GetCurrentOrder() const {
    const auto turnPlayer = Players.find(TurnPlayerId);
    const int order = turnPlayer == Players.end() ? 0 : turnPlayer->second.Order;
    return IsReverseOrder ? NumPlayers - order : order + 1;
}

bool MatchEntity::IsFinishedFinalVote(const std::string& playerId) const {
    return std::any_of(FinalVotes.begin(), FinalVotes.end(),
                       [&](const auto& entry) { return entry.second.VoterId == playerId; });
}

bool MatchEntity::Has2CrimeTiles() const {
    return std::count_if(Tiles.begin(), Tiles.end(), [](const TileEntity& tile) { return tile.IsCrime; }) ==
           _maxNumCrime;
}

bool MatchEntity::IsEndProvisionalVotePhase() const {
    return static_cast<int>(ProvisionalVotes.size()) == NumPlayers;
}

bool MatchEntity::IsEndMidday() const {
    // No history for today yet means nobody has placed a token today.
    if (Day < 1 || static_cast<std::size_t>(Day) > InvestigationHistories.size()) {
        return NumPlayers == 0;
    }
    return static_cast<int>(InvestigationHistories[static_cast<std::size_t>(Day - 1)].Tokens.size()) ==
           NumPlayers;
}

std::string MatchEntity::FindJackPlayerId() const {
    const auto& jack = Names().Jack;
    for (const auto& [id, player] : Players) {
        if (player.Identity == jack) {
            return id;
        }
    }
    throw WhitmoorException("Jack must exists");
}

std::string MatchEntity::FindNextPlayerId() const {
    const auto turnPlayer = Players.find(TurnPlayerId);
    if (turnPlayer == Players.end()) {
        // Not a rule of the game: a turn player who is not seated is a corrupt record.
        throw WhitmoorException(fmt::format("Invalid turnPlayerId {0}", TurnPlayerId));
    }
    const int nextOrder = turnPlayer->second.Order + (IsReverseOrder ? -1 : 1);
    for (const auto& [id, player] : Players) {
        if (player.Order == nextOrder) {
            return id;
        }
    }
    throw WhitmoorException(fmt::format("Invalid order {0}", nextOrder));
}

std::string MatchEntity::FindFirstPlayerId() const {
    const int firstOrder = IsReverseOrder ? NumPlayers - 1 : 0;
    for (const auto& [id, player] : Players) {
        if (player.Order == firstOrder) {
            return id;
        }
    }
    throw WhitmoorException(fmt::format("Invalid firstOrder {0}", firstOrder));
}

std::vector<TileEntity> MatchEntity::FindMovableTiles() const {
    std::vector<TileEntity> movable;
    movable.reserve(Tiles.size());
    for (const auto& tile : Tiles) {
        if (IsFree(tile, Tokens)) {
            movable.push_back(tile);
        }
    }
    return movable;
}

std::vector<TileEntity> MatchEntity::FindCrimableTiles() const {
    const auto& jack = Names().Jack;
    const auto jackToken = std::find_if(Tokens.begin(), Tokens.end(),
                                        [&](const auto& entry) { return entry.second.Identity == jack; });
    if (jackToken == Tokens.end()) {
        throw WhitmoorException("jackToken must exists");
    }
    const PositionEntity& jackPosition = jackToken->second.Position;
    std::vector<TileEntity> crimable;
    for (const auto& tile : Tiles) {
        if (tile.Position.IsAdjacentPosition(jackPosition) && IsFree(tile, Tokens)) {
            crimable.push_back(tile);
        }
    }
    return crimable;
}

InvestigationHistoryEntity& MatchEntity::FindHistory(int day) {
    const auto count = static_cast<int>(InvestigationHistories.size());
    if (day == count + 1) {
        return MakeNewInvestigationHistory(day);
    }
    if (day < 1 || day > count) {
        throw std::out_of_range(
            fmt::format("No investigation history for day {0} ({1} days recorded)", day, count));
    }
    return InvestigationHistories[static_cast<std::size_t>(day - 1)];
}

std::optional<TileEntity> MatchEntity::FindCrimeTileLastNight() const {
    if (InvestigationHistories.size() < 2) {
        return std::nullopt;
    }
    return InvestigationHistories.at(static_cast<std::size_t>(Day - 2)).CrimeTile;
}

bool MatchEntity::CanSkipCrime() const {
    if (InvestigationHistories.size() <= 1) {
        return true;
    }
    // A voluntary skip last night forbids another one tonight; a forced skip does not count.
    const auto& lastNight = InvestigationHistories.at(static_cast<std::size_t>(Day - 2));
    return lastNight.IsForceSkipCrime || lastNight.CrimeTile.has_value();
}

InvestigationHistoryEntity& MatchEntity::MakeNewInvestigationHistory(int day) {
    InvestigationHistoryEntity history;
    history.Day = day;
    InvestigationHistories.push_back(std::move(history));
    return InvestigationHistories.back();
}

void MatchEntity::PlaceToken(const PositionEntity& tokenPosition) {
    const auto turnPlayer = Players.find(TurnPlayerId);
    if (turnPlayer == Players.end()) {
        throw WhitmoorException(fmt::format("Invalid turnPlayerId {0}", TurnPlayerId));
    }
    const MatchPlayerEntity& player = turnPlayer->second;
    TokenEntity token{player.PlayerId, tokenPosition, player.Identity};

    if (static_cast<int>(InvestigationHistories.size()) >= Day) {
        InvestigationHistories.at(static_cast<std::size_t>(Day - 1))
            .Tokens.insert_or_assign(player.PlayerId, token);
    } else {
        InvestigationHistoryEntity& today = MakeNewInvestigationHistory(Day);
        today.Tokens.insert_or_assign(player.PlayerId, token);
    }
    Tokens.insert_or_assign(player.PlayerId, std::move(token));

    if (IsEndMidday()) {
        Phase = Names().Night;
        TurnPlayerId = FindJackPlayerId();
        IsReverseOrder = !IsReverseOrder;
    } else {
        TurnPlayerId = FindNextPlayerId();
    }
}

void MatchEntity::CommitCrime(const std::optional<TileEntity>& tileEntity, bool isForceSkipCrime) {
    InvestigationHistoryEntity& today = InvestigationHistories.at(static_cast<std::size_t>(Day - 1));
    today.CrimeTile = tileEntity;
    today.IsForceSkipCrime = isForceSkipCrime;

    Day += 1;
    TurnPlayerId = FindFirstPlayerId();

    if (tileEntity.has_value()) {
        for (auto& tile : Tiles) {
            if (tile.Position.IsSamePosition(tileEntity->Position)) {
                tile.IsCrime = true;
            }
        }
    }

    const auto& names = Names();
    if (Has2CrimeTiles()) {
        // The new day gets no history: the investigation is over.
        Phase = Type == names.Solo ? names.FinalVote : names.ProvisionalVote;
    } else {
        MakeNewInvestigationHistory(Day);
        Phase = names.Midday;
    }
}

void MatchEntity::UpdateProvisionalVote(const std::string& votedPlayerId) {
    ProvisionalVotes.push_back(VoteEntity{TurnPlayerId, votedPlayerId});
    if (IsEndProvisionalVotePhase()) {
        Phase = Names().FinalVote;
    } else {
        TurnPlayerId = FindNextPlayerId();
    }
}

}  // namespace Whitmoor::Scripts::Match::Entities
