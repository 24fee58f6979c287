/*
 * Runs a match as a state machine: tokens are placed by day, a crime or a skip ends the night, and
 * the second crime tile opens the voting. A plain operation calls its Try form, which asks a const
 * Check and, if the move is legal, calls the matching Apply. The Apply methods advance Phase,
 * TurnPlayerId, Day and IsReverseOrder together, and several queries read those fields, so the
 * order of updates inside them matters. InvestigationHistories holds day N at index N - 1.
 */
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
    // Filled by position, so the order here must follow the member order of StoredNames; all
    // members are strings, and a swapped pair would still compile.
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

bool IsOccupied(const Scripts::Common::OrderedMap<std::string, TokenEntity>& tokens,
                const PositionEntity& position) {
    return std::any_of(tokens.begin(), tokens.end(),
                       [&](const auto& entry) { return entry.second.Position.IsSamePosition(position); });
}

// Looks at every token on the board, including the one the moving player placed the day before, so
// a player cannot stay on the same tile.
bool IsFree(const TileEntity& tile, const Scripts::Common::OrderedMap<std::string, TokenEntity>& tokens) {
    return !tile.IsCrime && !IsOccupied(tokens, tile.Position);
}

bool ContainsPosition(const std::vector<TileEntity>& tiles, const PositionEntity& position) {
    return std::any_of(tiles.begin(), tiles.end(),
                       [&](const TileEntity& tile) { return tile.Position.IsSamePosition(position); });
}

std::string Describe(const PositionEntity& position) {
    return fmt::format("({0}, {1})", position.X, position.Z);
}

// Returns nothing when the phase fits, so callers return early just when there is a refusal to
// pass on.
std::optional<MoveResult> CheckPhase(const std::string& phase, const std::string& expected,
                                     const char* move) {
    if (phase != expected) {
        return MoveResult::Illegal(
            fmt::format("{0} is only allowed in the {1} phase; the match is in {2}", move, expected, phase));
    }
    return std::nullopt;
}

void ThrowIfIllegal(const MoveResult& result) {
    if (!result) {
        throw WhitmoorException(result.Reason());
    }
}

}  // namespace

MatchEntity MatchEntity::Clone() const {
    // Every child record is a value (SharedRecord fields stay shared, as they should), so a copy is
    // the deep copy; only FinalVotes is rebuilt.
    MatchEntity clone = *this;
    // Rebuilt from the votes themselves, so a vote filed under a stale key lands under its voter.
    clone.FinalVotes.clear();
    clone.FinalVotes.reserve(FinalVotes.size());
    for (const auto& [key, vote] : FinalVotes) {
        // If two entries carry the same VoterId, the later one wins.
        clone.FinalVotes.insert_or_assign(vote.VoterId, vote.Clone());
    }
    return clone;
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
    // Midday ends up here, and so does any phase string not matched above.
    return static_cast<float>(TimeLimitInvestigation);
}

int MatchEntity::GetTotalSteps() const {
    // With 2 histories and 5 players this is (2 + 1) * (5 + 1) = 18.
    return (static_cast<int>(InvestigationHistories.size()) + 1) * (NumPlayers + 1);
}

bool MatchEntity::IsMyTurn(const std::string& myId) const {
    const auto& names = Names();
    if (Type == names.Replay) {
        return false;
    }
    // Everyone votes at once in this phase, so TurnPlayerId is ignored. The answer stays true
    // after a player has voted; IsFinishedFinalVote tells that apart.
    if (Phase == names.FinalVote) {
        return true;
    }
    return TurnPlayerId == myId;
}

int MatchEntity::GetCurrentOrder() const {
    const auto turnPlayer = Players.find(TurnPlayerId);
    const int order = turnPlayer == Players.end() ? 0 : turnPlayer->second.Order;
    // Turns the zero-based seat into a one-based place in today's direction: with 5 players, seat
    // 4 is 5th going forward and 5 - 4 = 1st in reverse. An unknown turn player counts as seat 0.
    return IsReverseOrder ? NumPlayers - order : order + 1;
}

bool MatchEntity::IsFinishedFinalVote(const std::string& playerId) const {
    // Compares the voter inside each vote rather than looking up the key, so a vote filed under a
    // stale key is still found.
    return std::any_of(FinalVotes.begin(), FinalVotes.end(),
                       [&](const auto& entry) { return entry.second.VoterId == playerId; });
}

bool MatchEntity::Has2CrimeTiles() const {
    // Counts the flags on the board, not the histories, so a new crime shows here once its tile in
    // Tiles has been marked.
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
    // There is no wrap-around: with 4 players going forward, seat 3 looks for seat 4 and throws.
    // Callers therefore test for the end of the round before asking for the next player.
    const int nextOrder = turnPlayer->second.Order + (IsReverseOrder ? -1 : 1);
    for (const auto& [id, player] : Players) {
        if (player.Order == nextOrder) {
            return id;
        }
    }
    throw WhitmoorException(fmt::format("Invalid order {0}", nextOrder));
}

std::string MatchEntity::FindFirstPlayerId() const {
    // Seats run from 0 to NumPlayers - 1, and a reversed round starts at the highest one.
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
    // Jack is found by the identity copied into the token when it was placed, so this throws until
    // Jack has a token on the board.
    const auto jackToken = std::find_if(Tokens.begin(), Tokens.end(),
                                        [&](const auto& entry) { return entry.second.Identity == jack; });
    if (jackToken == Tokens.end()) {
        throw WhitmoorException("jackToken must exists");
    }
    const PositionEntity& jackPosition = jackToken->second.Position;
    std::vector<TileEntity> crimable;
    for (const auto& tile : Tiles) {
        // Jack's own token makes his tile occupied, so it cannot be chosen whatever the adjacency
        // test says about it.
        if (tile.Position.IsAdjacentPosition(jackPosition) && IsFree(tile, Tokens)) {
            crimable.push_back(tile);
        }
    }
    return crimable;
}

InvestigationHistoryEntity& MatchEntity::FindHistory(int day) {
    const auto count = static_cast<int>(InvestigationHistories.size());
    // With 2 days recorded, day 3 appends and returns a new entry, while day 4 throws. Asking for
    // the next day therefore changes the record and can invalidate references to earlier
    // histories.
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
    // On day 3 this reads index 1, the second night. The result is also empty when that night
    // ended in a skip.
    return InvestigationHistories.at(static_cast<std::size_t>(Day - 2)).CrimeTile;
}

bool MatchEntity::CanSkipCrime() const {
    if (InvestigationHistories.size() <= 1) {
        return true;
    }
    // A voluntary skip last night forbids another one tonight; a forced skip does not count.
    const auto& lastNight = InvestigationHistories.at(static_cast<std::size_t>(Day - 2));
    // A voluntary skip leaves both fields unset, so after one on night 1 this gives false on night
    // 2.
    return lastNight.IsForceSkipCrime || lastNight.CrimeTile.has_value();
}

InvestigationHistoryEntity& MatchEntity::MakeNewInvestigationHistory(int day) {
    InvestigationHistoryEntity history;
    history.Day = day;
    // The entry goes to the end whatever day says, so days must be added in order for the Day - 1
    // lookups to hold. Growing the vector can invalidate references returned earlier.
    InvestigationHistories.push_back(std::move(history));
    return InvestigationHistories.back();
}

MoveResult MatchEntity::CheckPlaceToken(const PositionEntity& tokenPosition) const {
    if (auto wrongPhase = CheckPhase(Phase, Names().Midday, "Placing a token")) {
        return *std::move(wrongPhase);
    }
    const auto movable = FindMovableTiles();
    if (!ContainsPosition(movable, tokenPosition)) {
        return MoveResult::Illegal(
            fmt::format("{0} is not a free tile: it is off the board, taken by a token or a crime tile",
                        Describe(tokenPosition)));
    }
    return MoveResult::Legal();
}

MoveResult MatchEntity::CheckCommitCrime(const std::optional<TileEntity>& tileEntity,
                                         bool isForceSkipCrime) const {
    const char* move = tileEntity ? "A crime" : (isForceSkipCrime ? "A forced skip" : "A skip");
    if (auto wrongPhase = CheckPhase(Phase, Names().Night, move)) {
        return *std::move(wrongPhase);
    }
    // Computed before the kind of move is known because all three need it: a crime must be in the
    // list, a forced skip needs it empty and a voluntary skip needs it non-empty.
    const auto crimable = FindCrimableTiles();
    if (tileEntity) {
        if (isForceSkipCrime) {
            return MoveResult::Illegal("A crime on a tile is not a forced skip");
        }
        // Matches with TileEntity's own equality, not IsSamePosition, so pass the tile as
        // FindCrimableTiles returned it.
        if (std::find(crimable.begin(), crimable.end(), *tileEntity) == crimable.end()) {
            return MoveResult::Illegal(
                fmt::format("{0} is not a free tile next to Jack's token", Describe(tileEntity->Position)));
        }
        return MoveResult::Legal();
    }
    if (isForceSkipCrime) {
        if (!crimable.empty()) {
            return MoveResult::Illegal(fmt::format(
                "A forced skip needs a night without a crimable tile; {0} tile(s) can take a crime",
                crimable.size()));
        }
        return MoveResult::Legal();
    }
    // Jack had no choice tonight, so the night is recorded as forced: a voluntary skip here would
    // also take away his skip of the next night.
    if (crimable.empty()) {
        return MoveResult::Illegal("No tile can take a crime tonight: the night ends in a forced skip");
    }
    if (!CanSkipCrime()) {
        return MoveResult::Illegal("Jack skipped voluntarily last night and may not skip again tonight");
    }
    return MoveResult::Legal();
}

MoveResult MatchEntity::CheckProvisionalVote(const std::string& votedPlayerId) const {
    if (auto wrongPhase = CheckPhase(Phase, Names().ProvisionalVote, "A provisional vote")) {
        return *std::move(wrongPhase);
    }
    if (!Players.contains(votedPlayerId)) {
        return MoveResult::Illegal(fmt::format("{0} is not a player of this match", votedPlayerId));
    }
    // The voter is the turn player, which is why no voter id is passed in.
    if (votedPlayerId == TurnPlayerId) {
        return MoveResult::Illegal(fmt::format("{0} may not vote for themselves", votedPlayerId));
    }
    return MoveResult::Legal();
}

MoveResult MatchEntity::TryPlaceToken(const PositionEntity& tokenPosition) {
    // Check comes first and is const, so a refused move has touched nothing by the time its reason
    // is returned.
    auto result = CheckPlaceToken(tokenPosition);
    if (result) {
        ApplyPlaceToken(tokenPosition);
    }
    return result;
}

MoveResult MatchEntity::TryCommitCrime(const std::optional<TileEntity>& tileEntity, bool isForceSkipCrime) {
    auto result = CheckCommitCrime(tileEntity, isForceSkipCrime);
    if (result) {
        ApplyCommitCrime(tileEntity, isForceSkipCrime);
    }
    return result;
}

MoveResult MatchEntity::TryUpdateProvisionalVote(const std::string& votedPlayerId) {
    auto result = CheckProvisionalVote(votedPlayerId);
    if (result) {
        ApplyProvisionalVote(votedPlayerId);
    }
    return result;
}

void MatchEntity::PlaceToken(const PositionEntity& tokenPosition) {
    ThrowIfIllegal(TryPlaceToken(tokenPosition));
}

void MatchEntity::CommitCrime(const std::optional<TileEntity>& tileEntity, bool isForceSkipCrime) {
    ThrowIfIllegal(TryCommitCrime(tileEntity, isForceSkipCrime));
}

void MatchEntity::UpdateProvisionalVote(const std::string& votedPlayerId) {
    ThrowIfIllegal(TryUpdateProvisionalVote(votedPlayerId));
}

void MatchEntity::ApplyPlaceToken(const PositionEntity& tokenPosition) {
    const auto turnPlayer = Players.find(TurnPlayerId);
    if (turnPlayer == Players.end()) {
        throw WhitmoorException(fmt::format("Invalid turnPlayerId {0}", TurnPlayerId));
    }
    const MatchPlayerEntity& player = turnPlayer->second;
    TokenEntity token{player.PlayerId, tokenPosition, player.Identity};

    // From the second day on, ApplyCommitCrime has already appended today's entry; the other
    // branch serves a record that has none for Day yet.
    if (static_cast<int>(InvestigationHistories.size()) >= Day) {
        InvestigationHistories.at(static_cast<std::size_t>(Day - 1))
            .Tokens.insert_or_assign(player.PlayerId, token);
    } else {
        InvestigationHistoryEntity& today = MakeNewInvestigationHistory(Day);
        today.Tokens.insert_or_assign(player.PlayerId, token);
    }
    // Replaces the player's token from the day before. The history received its own copy above, so
    // later moves do not alter past days.
    Tokens.insert_or_assign(player.PlayerId, std::move(token));

    // Counts today's history, so it has to follow the insert above. It also keeps FindNextPlayerId
    // from being called for the last seat, where it would throw.
    if (IsEndMidday()) {
        Phase = Names().Night;
        TurnPlayerId = FindJackPlayerId();
        // Flipped once per day, before the night: if day 1 ran through seats 0, 1, 2, 3, then day
        // 2 runs 3, 2, 1, 0.
        IsReverseOrder = !IsReverseOrder;
    } else {
        TurnPlayerId = FindNextPlayerId();
    }
}

void MatchEntity::ApplyCommitCrime(const std::optional<TileEntity>& tileEntity, bool isForceSkipCrime) {
    // Taken before Day advances, and not to be used after MakeNewInvestigationHistory below, which
    // may move the histories in memory.
    InvestigationHistoryEntity& today = InvestigationHistories.at(static_cast<std::size_t>(Day - 1));
    today.CrimeTile = tileEntity;
    today.IsForceSkipCrime = isForceSkipCrime;

    Day += 1;
    // Uses the direction ApplyPlaceToken has already flipped, so it names the first player of the
    // new day, or the first voter if the investigation ends here.
    TurnPlayerId = FindFirstPlayerId();

    if (tileEntity.has_value()) {
        for (auto& tile : Tiles) {
            if (tile.Position.IsSamePosition(tileEntity->Position)) {
                // Marks the board's own tile; the history keeps the tile as it was passed in. This
                // must come before Has2CrimeTiles, or the second crime would open another day
                // instead of the voting.
                tile.IsCrime = true;
            }
        }
    }

    const auto& names = Names();
    if (Has2CrimeTiles()) {
        // The new day gets no history: the investigation is over.
        Phase = Type == names.Solo ? names.FinalVote : names.ProvisionalVote;
    } else {
        // Appended after Day was advanced, so the new entry lands at index Day - 1, where
        // IsEndMidday and ApplyPlaceToken look for it.
        MakeNewInvestigationHistory(Day);
        Phase = names.Midday;
    }
}

void MatchEntity::ApplyProvisionalVote(const std::string& votedPlayerId) {
    // Stored before the count is tested, so the vote that completes the round opens the final vote
    // at once. TurnPlayerId then stays on the last voter, which is harmless because IsMyTurn
    // ignores it in that phase.
    ProvisionalVotes.push_back(VoteEntity{TurnPlayerId, votedPlayerId});
    if (IsEndProvisionalVotePhase()) {
        Phase = Names().FinalVote;
    } else {
        TurnPlayerId = FindNextPlayerId();
    }
}

}  // namespace Whitmoor::Scripts::Match::Entities
