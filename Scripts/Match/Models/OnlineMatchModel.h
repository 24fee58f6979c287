#pragma once
// A match held in the backend's document "matches"/{id}: every client listens to it, writes its
// own moves as whole documents, and writes its final vote as one key so that simultaneous votes
// all survive. Also joins and invalidates matches for matchmaking and rooms. Records are handed on
// on the main-thread scheduler given at construction.
#include <memory>
#include <optional>
#include <string>

#include "Platform/Rx/CompositeDisposable.h"
#include "Platform/Rx/IScheduler.h"
#include "Scripts/Common/FirebaseWrappers/FirebaseFirestoreListener.h"
#include "Scripts/Match/Models/IMatchModel.h"

namespace Whitmoor::Scripts::Match::Models {

class OnlineMatchModel : public IMatchModel {
public:
    static inline const std::string MatchesCollectionName = "matches";

    // Without a scheduler, the wrappers' main thread.
    explicit OnlineMatchModel(Platform::Rx::IScheduler* mainThread = nullptr);
    ~OnlineMatchModel() override;

    // The document's records; a missing document is skipped.
    Platform::Rx::Observable<Entities::MatchEntity> ListenMatch(const std::string& matchId) override;
    // Every snapshot, with nothing for a missing document (matchmaking and rooms wait for it).
    Platform::Rx::Observable<std::optional<Entities::MatchEntity>> ListenMatchDocument(
        const std::string& matchId);
    Platform::Rx::Observable<Entities::MatchEntity> UpdateMatch(
        const Entities::MatchEntity& matchEntity) override;
    void Dispose() override;

    Platform::Rx::Observable<bool> FinalVote(const std::string& matchId, const std::string& voterId,
                                             const std::string& votedId);
    Platform::Rx::Observable<bool> InvalidateMatch(const std::string& matchId);
    Platform::Rx::Observable<bool> JoinMatch(const std::string& matchId, const std::string& playerId);

private:
    Platform::Rx::IScheduler& _mainThread;
    std::unique_ptr<Scripts::Common::FirebaseWrappers::FirebaseFirestoreListener> _listener;
    Platform::Rx::CompositeDisposable _compositeDisposable;
};

}  // namespace Whitmoor::Scripts::Match::Models
