/*
 * Runs a match in memory from a generated or given starting record. The listener first gets that
 * record, and UpdateMatch hands moves back to it without changing the model. FinalSoloVote works
 * out the result on a copy, starts storing it through _storeEndedMatch, and then sends it to the
 * listener.
 */
#include "Scripts/Match/Models/SoloMatchModel.h"

#include <memory>
#include <utility>

#include "Scripts/Common/Constants.h"
#include "Scripts/Common/Extensions/EnumExtensions.h"
#include "Scripts/Common/FirebaseWrappers/FirebaseFirestoreClient.h"
#include "Scripts/Common/FirebaseWrappers/MatchDocumentConverter.h"
#include "Scripts/Match/Common/LocalMatchGenerator.h"

namespace Whitmoor::Scripts::Match::Models {

using Entities::MatchEntity;
using Platform::Rx::Observable;
using Scripts::Common::Constants;
using Scripts::Common::Extensions::GetDescription;

SoloMatchModel::SoloMatchModel(const std::string& playerId, const std::string& playerName, int numPlayers,
                               const std::string& difficulty, Title::Common::Rules::MapType mapType)
    : SoloMatchModel(Common::LocalMatchGenerator::MakeSoloMatchEntity(playerId, playerName, difficulty,
                                                                      numPlayers, mapType)) {}

SoloMatchModel::SoloMatchModel(MatchEntity initializedMatch, StoreEndedMatch storeEndedMatch)
    : _initializedMatch(std::move(initializedMatch)), _storeEndedMatch(std::move(storeEndedMatch)) {
    // An empty std::function tests false, so leaving out the argument selects the Firestore store.
    // The record is written under match.Id, so repeated attempts address the same document.
    if (!_storeEndedMatch) {
        _storeEndedMatch = [](const MatchEntity& match) {
            return Scripts::Common::FirebaseWrappers::FirebaseFirestoreClient::Set(EndedMatchesCollectionName,
                                                                                   match.Id, match);
        };
    }
}

SoloMatchModel::~SoloMatchModel() {
    Dispose();
}

Observable<MatchEntity> SoloMatchModel::ListenMatch(const std::string&) {
    // The id is ignored because the model holds a single match. Moves never alter
    // _initializedMatch, so listening again starts from the beginning.
    return _listener.Listen([this] { return _initializedMatch; });
}

Observable<MatchEntity> SoloMatchModel::UpdateMatch(const MatchEntity& matchEntity) {
    return _listener.Reflect(matchEntity);
}

void SoloMatchModel::Dispose() {
    _listener.Clear();
}

void SoloMatchModel::FinalSoloVote(const MatchEntity& matchEntity, const std::string& voterId,
                                   const std::string& votedId) {
    // Cloned so that the caller's record stays as it was. A voter or voted id that is not a seat
    // throws here, before anything is stored or sent.
    auto result = ResultSoloProcess(matchEntity.Clone(), voterId, votedId);
    // Best effort, and owned by nobody: the view-model disposes the model as soon as the result is
    // out, and that must not cancel the attempts still to come. A failure after the last attempt
    // is only logged by the wrapper.
    _storeEndedMatch(result)
        .Retry(StoreAttempts)
        .Subscribe([](const MatchEntity&) {}, [](std::exception_ptr) {});
    // Kept last: the listener may dispose of the model in response, and nothing after this line
    // needs it.
    _listener.Send(result);
}

MatchEntity SoloMatchModel::ResultSoloProcess(MatchEntity match, const std::string& voterId,
                                              const std::string& votedId) {
    auto& voted = match.Players.at(votedId);
    auto& voter = match.Players.at(voterId);
    // The vote alone decides: naming the seat whose identity is Jack gives the Detective side the
    // win, and naming another seat gives it to Jack.
    const bool isWin = voted.Identity == GetDescription(Constants::IdentityType::Jack);
    match.Phase = GetDescription(Constants::MatchPhase::Result);
    // A separate copy of the seat as it is now. The ResultDetail set below does not appear in it,
    // even if the voter named themselves.
    match.MostVotedPlayer = std::make_shared<Entities::MatchPlayerEntity>(voted);
    match.Winner = GetDescription(isWin ? Constants::SideType::Detective : Constants::SideType::Jack);
    auto detail = std::make_shared<Entities::MatchResultDetailEntity>();
    detail->IsWin = isWin;
    voter.ResultDetail = std::move(detail);
    // Replaces an earlier final vote of the same voter, so each voter has one entry.
    match.FinalVotes.insert_or_assign(voterId, Entities::VoteEntity{voterId, votedId});
    return match;
}

}  // namespace Whitmoor::Scripts::Match::Models
