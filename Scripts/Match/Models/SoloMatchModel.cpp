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
using Platform::Rx::Disposable;
using Platform::Rx::Observable;
using Platform::Rx::Subscriber;
using Scripts::Common::Constants;
using Scripts::Common::Extensions::GetDescription;

SoloMatchModel::SoloMatchModel(const std::string& playerId, const std::string& playerName, int numPlayers,
                               const std::string& difficulty, Title::Common::Rules::MapType mapType)
    : SoloMatchModel(Common::LocalMatchGenerator::MakeSoloMatchEntity(playerId, playerName, difficulty,
                                                                      numPlayers, mapType)) {}

SoloMatchModel::SoloMatchModel(MatchEntity initializedMatch)
    : _initializedMatch(std::move(initializedMatch)) {}

SoloMatchModel::~SoloMatchModel() {
    Dispose();
}

Observable<MatchEntity> SoloMatchModel::ListenMatch(const std::string&) {
    return Observable<MatchEntity>([this](const Subscriber<MatchEntity>& subscriber) {
        _listener.Attach(subscriber);
        _listener.Send(_initializedMatch);
        // Ending this subscription keeps the listener: only disposing the model forgets it.
        return Disposable();
    });
}

Observable<MatchEntity> SoloMatchModel::UpdateMatch(const MatchEntity& matchEntity) {
    return Observable<MatchEntity>([this, match = matchEntity.Clone()](const Subscriber<MatchEntity>&) {
        _listener.Send(match.Clone());
        return Disposable();
    });
}

void SoloMatchModel::Dispose() {
    _listener.Clear();
    _compositeDisposable.Dispose();
}

void SoloMatchModel::FinalSoloVote(const MatchEntity& matchEntity, const std::string& voterId,
                                   const std::string& votedId) {
    auto result = ResultSoloProcess(matchEntity.Clone(), voterId, votedId);
    using Scripts::Common::FirebaseWrappers::FirebaseFirestoreClient;
    // Best effort: a failure after the last attempt is only logged by the wrapper.
    _compositeDisposable.Add(FirebaseFirestoreClient::Set(EndedMatchesCollectionName, result.Id, result)
                                 .Retry(StoreAttempts)
                                 .Subscribe([](const MatchEntity&) {}, [](std::exception_ptr) {}));
    _listener.Send(result);
}

MatchEntity SoloMatchModel::ResultSoloProcess(MatchEntity match, const std::string& voterId,
                                              const std::string& votedId) {
    auto& voted = match.Players.at(votedId);
    auto& voter = match.Players.at(voterId);
    const bool isWin = voted.Identity == GetDescription(Constants::IdentityType::Jack);
    match.Phase = GetDescription(Constants::MatchPhase::Result);
    match.MostVotedPlayer = std::make_shared<Entities::MatchPlayerEntity>(voted);
    match.Winner = GetDescription(isWin ? Constants::SideType::Detective : Constants::SideType::Jack);
    auto detail = std::make_shared<Entities::MatchResultDetailEntity>();
    detail->IsWin = isWin;
    voter.ResultDetail = std::move(detail);
    match.FinalVotes.insert_or_assign(voterId, Entities::VoteEntity{voterId, votedId});
    return match;
}

}  // namespace Whitmoor::Scripts::Match::Models
