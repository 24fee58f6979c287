#pragma once
// A rank search: asks for a ticket, listens to it until the backend writes a match id, then marks
// the own seat joined and listens to the match until every seat is joined. Gives up a match that
// never completes (UpdateAsInvalidMatch) so the controller can queue again. Every reply and
// snapshot is handed to the main thread before it touches this state; `_isCanceled` guards against
// the late ones after a cancel. Main thread.

#include <memory>
#include <optional>
#include <string>

#include "Platform/Rx/CompositeDisposable.h"
#include "Platform/Rx/Subject.h"
#include "Scripts/Match/Entities/MatchEntity.h"
#include "Scripts/Title/MatchMaking/MatchTicketEntity.h"
#include "Scripts/Title/MatchMaking/OnlineSearchSettings.h"

namespace Whitmoor::Scripts::Match::Models {
class OnlineMatchModel;
}  // namespace Whitmoor::Scripts::Match::Models

namespace Whitmoor::Scripts::Title::MatchMaking {

class MatchTicketModel;

class MatchmakingViewModel {
public:
    // Throws std::invalid_argument without a main-thread scheduler.
    explicit MatchmakingViewModel(OnlineSearchSettings settings);
    ~MatchmakingViewModel();
    MatchmakingViewModel(const MatchmakingViewModel&) = delete;
    MatchmakingViewModel& operator=(const MatchmakingViewModel&) = delete;

    Platform::Rx::Subject<bool> IsMatchFound;
    Platform::Rx::Subject<Match::Entities::MatchEntity> EnabledMatch;
    Platform::Rx::Subject<bool> IsUpdatedInvalidMatch;
    Platform::Rx::Subject<std::string> ErrorMessage;

    void CreateMatchTicket(bool isUseJackTicket);
    void ListenTicket(const std::string& poolId, const std::string& playerId);
    void JoinMatchAndStartListening(const std::string& matchId, const std::string& playerId);
    void UpdateAsInvalidMatch();
    void DeleteTicket();
    void Cancel();
    void Dispose();
    void StopListeningMatchTicket();
    void StopListeningMatch();

    // The pool of the current ticket; empty until its reply has come.
    const std::string& PoolId() const { return _poolId; }
    const std::string& ReceivedMatchId() const { return _receivedMatchId; }

private:
    void OnTicket(const std::optional<MatchTicketEntity>& ticket, const std::string& playerId);
    void OnMatch(const std::optional<Match::Entities::MatchEntity>& match);

    OnlineSearchSettings _settings;
    std::string _poolId;
    bool _isCanceled = false;
    std::string _receivedMatchId;
    std::unique_ptr<MatchTicketModel> _ticketModel;
    std::unique_ptr<Match::Models::OnlineMatchModel> _matchModel;
    Platform::Rx::CompositeDisposable _subscriptions;
};

}  // namespace Whitmoor::Scripts::Title::MatchMaking
