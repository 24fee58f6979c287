#pragma once
// Every player's presence in a match, and the one player whose move the AI must make on this
// client right now. Main thread: snapshots arrive on the scene's scheduler given at construction
// and CheckActForAIPlayer is called there.
//
// Use: construct when the match's presence starts (for Rank, Room and Solo; it listens to the
// backend's client statuses unless the match is Solo); call CheckActForAIPlayer with the latest
// match every 2 s; on AIPlayerId let the AI make that player's move when AI moves are allowed;
// on ClientStatuses show each player's marks (and leave the match when the own entry says
// disconnected); Dispose when the match scene ends.
#include <memory>
#include <optional>
#include <string>

#include "Platform/Rx/CompositeDisposable.h"
#include "Platform/Rx/IScheduler.h"
#include "Platform/Rx/Observable.h"
#include "Platform/Rx/Subject.h"
#include "Scripts/Common/Constants.h"
#include "Scripts/Match/ClientStatus/ClientStatusModel.h"
#include "Scripts/Match/ClientStatus/ClientStatusesEntity.h"
#include "Scripts/Match/Entities/MatchEntity.h"

namespace Whitmoor::Scripts::Match::ClientStatus {

class ClientStatusViewModel {
public:
    // mainThread must outlive this object.
    ClientStatusViewModel(std::string matchId, std::string myId,
                          Scripts::Common::Constants::MatchType matchType,
                          Platform::Rx::IScheduler& mainThread);
    ~ClientStatusViewModel();
    ClientStatusViewModel(const ClientStatusViewModel&) = delete;
    ClientStatusViewModel& operator=(const ClientStatusViewModel&) = delete;

    // Each non-empty client-status snapshot. No current value.
    Platform::Rx::Observable<ClientStatusesEntity> ClientStatuses() const {
        return _clientStatuses.AsObservable();
    }
    // A player whose move the AI must make on this client now. No current value.
    Platform::Rx::Observable<std::string> AIPlayerId() const { return _aiPlayerId.AsObservable(); }
    // The latest snapshot, nothing before the first.
    const std::optional<ClientStatusesEntity>& Statuses() const { return _statuses; }

    // Solo: names the turn player when it is a computer player (never in the final vote). Online,
    // on the master client only: in the final vote the first disconnected player without a final
    // vote yet (one per check), otherwise the turn player when disconnected. A non-master client
    // never names anyone.
    void CheckActForAIPlayer(const Entities::MatchEntity& match);
    // Stops listening and ends all subscriptions. Safe to call twice.
    void Dispose();

private:
    void OnStatuses(const std::optional<ClientStatusesEntity>& statuses);

    std::string _matchId;
    std::string _myId;
    std::optional<ClientStatusesEntity> _statuses;
    ClientStatusModel _model;
    Platform::Rx::CompositeDisposable _compositeDisposable;
    Platform::Rx::Subject<ClientStatusesEntity> _clientStatuses;
    Platform::Rx::Subject<std::string> _aiPlayerId;
};

}  // namespace Whitmoor::Scripts::Match::ClientStatus
