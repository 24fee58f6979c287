/*
 * Drives a match record through its phases without a scene, with one AI choosing for every seat.
 * NewSoloMatch deals the record, Step reads its phase, asks the AI, applies the choice in place
 * and returns a description of it, and PlayToEnd repeats Step until the result. Midday, night and
 * provisional votes go through the record's own rules, whereas the final vote is settled here by
 * ApplySoloResult, which ends the loop. Dealing and deciding share one random source, so the order
 * of calls influences the outcome.
 */
#include "Scripts/Match/Simulation/MatchSimulator.h"

#include <memory>
#include <vector>

#include <fmt/format.h>

#include "Scripts/Common/Constants.h"
#include "Scripts/Common/Extensions/EnumExtensions.h"
#include "Scripts/Common/Extensions/StringToEnumExtensions.h"
#include "Scripts/Common/WhitmoorException.h"
#include "Scripts/Match/AI/AIRegistry.h"
#include "Scripts/Match/Common/LocalMatchGenerator.h"

namespace Whitmoor::Scripts::Match::Simulation {
namespace {

using Scripts::Common::Constants;
using Scripts::Common::WhitmoorException;
using Scripts::Common::Extensions::GetDescription;
using Scripts::Common::Extensions::GetMatchPhase;
using Scripts::Match::AI::IDetectiveTokenObject;
using Scripts::Match::AI::ITileObject;
using Scripts::Match::Entities::MatchEntity;
using Scripts::Match::Entities::TileEntity;
using Scripts::Title::Common::Rules;

// Stand-ins for the scene's board objects: the AI picks among these.
class TileStandIn final : public ITileObject {
public:
    explicit TileStandIn(const TileEntity& tile) : _tile(tile) {}
    const TileEntity& GetTileEntity() const override { return _tile; }

private:
    // A copy, so the tile the AI picked can be read independently of later changes to the record.
    TileEntity _tile;
};

class TokenStandIn final : public IDetectiveTokenObject {
public:
    explicit TokenStandIn(std::string playerId) : _playerId(std::move(playerId)) {}
    const std::string& GetPlayerId() const override { return _playerId; }

private:
    std::string _playerId;
};

// Lists every seat except the voter's, in the order of the player map: six players give five ids.
// A voter who is not in the match removes nobody.
std::vector<std::string> VotableIds(const MatchEntity& match, const std::string& voterId) {
    std::vector<std::string> ids;
    ids.reserve(match.Players.size());
    for (const auto& [id, player] : match.Players) {
        if (id != voterId) {
            ids.push_back(id);
        }
    }
    return ids;
}

}  // namespace

// The AI draws from the same source that deals the seats, so one seeded source can govern a whole
// run.
MatchSimulator::MatchSimulator(Scripts::Common::Random::IRandomSource& random, const std::string& difficulty)
    : _random(random), _ai(Scripts::Match::AI::AIRegistry::Create(difficulty, random)) {}

int MatchSimulator::PlayersForMap(Rules::MapType mapType) {
    switch (mapType) {
        case Rules::MapType::Map4A:
            return 4;
        case Rules::MapType::Map5A:
            return 5;
        default:
            return 6;
    }
}

// Can be const although it draws, because the random source is held by reference and lies outside
// the object.
MatchEntity MatchSimulator::NewSoloMatch(Rules::MapType mapType) const {
    return Scripts::Match::Common::LocalMatchGenerator::MakeSoloMatchEntity(
        LocalPlayerId, LocalPlayerName, "Easy", PlayersForMap(mapType), mapType, _random);
}

SimulationMove MatchSimulator::Step(MatchEntity& match, const std::string& localId) {
    SimulationMove move;
    switch (GetMatchPhase(match.Phase)) {
        case Constants::MatchPhase::Midday: {
            move.MoveKind = SimulationMove::Kind::Place;
            move.PlayerId = match.TurnPlayerId;
            std::vector<TileStandIn> tiles;
            tiles.reserve(match.Tiles.size());
            for (const auto& tile : match.Tiles) {
                tiles.emplace_back(tile);
            }
            std::vector<ITileObject*> tileObjects;
            tileObjects.reserve(tiles.size());
            // Addresses are taken only once the vector is full; growing it afterwards could move
            // the elements and leave these pointers dangling.
            for (auto& tile : tiles) {
                tileObjects.push_back(&tile);
            }
            TokenStandIn token(match.TurnPlayerId);
            Scripts::Match::AI::IAI::TokenObjects tokenObjects;
            tokenObjects.insert_or_assign(match.TurnPlayerId, &token);
            const auto decision = _ai->BehaveInvestigation(match.TurnPlayerId, match.FindMovableTiles(),
                                                           tileObjects, tokenObjects);
            // The chosen tile belongs to the local vector, so its position is copied into the move
            // before the vector goes out of scope.
            move.Position = decision.tileObject->GetTileEntity().Position;
            match.PlaceToken(move.Position);
            break;
        }
        case Constants::MatchPhase::Night: {
            // Tested only at night and before anything is changed: the night of day 500 is still
            // played, that of day 501 throws.
            if (match.Day > MaxDays) {
                throw WhitmoorException(fmt::format("The match did not end within {0} days", MaxDays));
            }
            move.PlayerId = match.TurnPlayerId;
            const auto decision = _ai->BehaveCrime(match.FindCrimableTiles(), match.CanSkipCrime());
            // A tile means a crime. Without one, IsForceSkip separates a forced skip from an
            // ordinary one.
            if (decision.TileEntity) {
                move.MoveKind = SimulationMove::Kind::Crime;
                move.Position = decision.TileEntity->Position;
            } else {
                move.MoveKind =
                    decision.IsForceSkip ? SimulationMove::Kind::ForceSkip : SimulationMove::Kind::Skip;
            }
            match.CommitCrime(decision.TileEntity, decision.IsForceSkip);
            break;
        }
        case Constants::MatchPhase::ProvisionalVote: {
            move.MoveKind = SimulationMove::Kind::ProvisionalVote;
            move.PlayerId = match.TurnPlayerId;
            move.VotedId = _ai->BehaveVote(VotableIds(match, match.TurnPlayerId)).votedId;
            match.UpdateProvisionalVote(move.VotedId);
            break;
        }
        case Constants::MatchPhase::FinalVote: {
            move.MoveKind = SimulationMove::Kind::FinalVote;
            // The turn player plays no part here: the single vote is localId's, and it settles the
            // match.
            move.PlayerId = localId;
            move.VotedId = _ai->BehaveVote(VotableIds(match, localId)).votedId;
            ApplySoloResult(match, localId, move.VotedId);
            break;
        }
        case Constants::MatchPhase::Result:
            throw WhitmoorException("The match is already over");
    }
    return move;
}

void MatchSimulator::PlayToEnd(MatchEntity& match, const std::string& localId, const Observer& observer) {
    // A record that is already over returns at once, without reaching the exception in Step.
    while (GetMatchPhase(match.Phase) != Constants::MatchPhase::Result) {
        const SimulationMove move = Step(match, localId);
        // Calling an empty std::function would throw, so the default observer has to be skipped.
        if (observer) {
            observer(match, move);
        }
    }
}

void MatchSimulator::ApplySoloResult(MatchEntity& match, const std::string& voterId,
                                     const std::string& votedId) {
    // Both ids must be seats of the record, since at throws for an unknown one.
    const auto& voted = match.Players.at(votedId);
    const bool detectivesWin = voted.Identity == GetDescription(Constants::IdentityType::Jack);
    match.Phase = GetDescription(Constants::MatchPhase::Result);
    // A snapshot of the accused's seat, separate from the entry in Players.
    match.MostVotedPlayer = std::make_shared<Scripts::Match::Entities::MatchPlayerEntity>(voted);
    match.Winner = GetDescription(detectivesWin ? Constants::SideType::Detective : Constants::SideType::Jack);
    auto detail = std::make_shared<Scripts::Match::Entities::MatchResultDetailEntity>();
    // The voter is scored with the detectives: accusing Jack gives true, accusing another seat
    // gives false and the win to Jack's side.
    detail->IsWin = detectivesWin;
    match.Players.at(voterId).ResultDetail = std::move(detail);
    match.FinalVotes.insert_or_assign(voterId, Scripts::Match::Entities::VoteEntity{voterId, votedId});
}

}  // namespace Whitmoor::Scripts::Match::Simulation
