/*
 * Keeps an online match in a Firestore document: one listener streams its snapshots to the main
 * thread, and the commands write back either the whole record or single fields. Writes do not
 * touch the listener, so a change comes back to the scene as a new snapshot.
 */
#include "Scripts/Match/Models/OnlineMatchModel.h"

#include "Scripts/Common/FirebaseWrappers/FirebaseFirestoreClient.h"
#include "Scripts/Common/FirebaseWrappers/FirebaseThreads.h"
#include "Scripts/Common/FirebaseWrappers/MatchDocumentConverter.h"

namespace Whitmoor::Scripts::Match::Models {

using Entities::MatchEntity;
using Platform::Rx::Observable;
using Scripts::Common::FirebaseWrappers::FieldUpdates;
using Scripts::Common::FirebaseWrappers::FieldValue;
using Scripts::Common::FirebaseWrappers::FirebaseFirestoreClient;
using Scripts::Common::FirebaseWrappers::FirebaseFirestoreListener;
using Scripts::Common::FirebaseWrappers::FirebaseThreads;
using Scripts::Common::FirebaseWrappers::Json;

OnlineMatchModel::OnlineMatchModel(Platform::Rx::IScheduler* mainThread)
    : _mainThread(mainThread ? *mainThread : FirebaseThreads::MainThread()) {}

OnlineMatchModel::~OnlineMatchModel() {
    Dispose();
}

// There is one listener per model, so a second call ends the first stream, even for another match.
Observable<std::optional<MatchEntity>> OnlineMatchModel::ListenMatchDocument(const std::string& matchId) {
    if (_listener) {
        _listener->Dispose();
    }
    _listener = std::make_unique<FirebaseFirestoreListener>();
    // Snapshots arrive on the network thread; records are only touched on the main thread.
    return _listener->Connect<MatchEntity>(MatchesCollectionName, matchId).ObserveOn(_mainThread);
}

Observable<MatchEntity> OnlineMatchModel::ListenMatch(const std::string& matchId) {
    // A snapshot without a record is dropped, so the subscriber simply waits. The filter must come
    // before Select, which dereferences the optional.
    return ListenMatchDocument(matchId)
        .Where([](const std::optional<MatchEntity>& match) { return match.has_value(); })
        .Select([](const std::optional<MatchEntity>& match) { return *match; });
}

Observable<MatchEntity> OnlineMatchModel::UpdateMatch(const MatchEntity& matchEntity) {
    return FirebaseFirestoreClient::Set(MatchesCollectionName, matchEntity.Id, matchEntity);
}

// Can be called repeatedly, as the destructor does after an explicit call, because the listener is
// reset once it is disposed.
void OnlineMatchModel::Dispose() {
    if (_listener) {
        _listener->Dispose();
        _listener.reset();
    }
    _compositeDisposable.Dispose();
}

Observable<bool> OnlineMatchModel::FinalVote(const std::string& matchId, const std::string& voterId,
                                             const std::string& votedId) {
    const Json vote{{"voterId", voterId}, {"votedId", votedId}};
    // The dotted path reaches a single map entry: voter p1 writes finalVotes.p1 and leaves the
    // other votes alone, and voting again replaces the earlier vote.
    return FirebaseFirestoreClient::Update(MatchesCollectionName, matchId,
                                           FieldUpdates{{"finalVotes." + voterId, FieldValue(vote)}});
}

Observable<bool> OnlineMatchModel::InvalidateMatch(const std::string& matchId) {
    // Both flags travel in one update, so no reader sees the match invalid but not ended.
    return FirebaseFirestoreClient::Update(MatchesCollectionName, matchId,
                                           FieldUpdates{{"isInvalid", true}, {"isEnded", true}});
}

Observable<bool> OnlineMatchModel::JoinMatch(const std::string& matchId, const std::string& playerId) {
    // Touches just this player's flag, so players joining together do not undo each other.
    return FirebaseFirestoreClient::Update(MatchesCollectionName, matchId,
                                           FieldUpdates{{"players." + playerId + ".isJoined", true}});
}

}  // namespace Whitmoor::Scripts::Match::Models
