/*
 * Runs a rank search as a chain of backend steps: create a ticket, listen until it names a match,
 * join that match, then listen until every seat has joined. Replies come in through
 * _subscriptions, and results go out through the public events. Dispose ends the current step but
 * leaves the object usable, so it is called between steps and before a requeue. _isCanceled blocks
 * late replies and snapshots until the next CreateMatchTicket.
 */
#include "Scripts/Title/MatchMaking/MatchmakingViewModel.h"

#include <algorithm>
#include <stdexcept>

#include "Scripts/Common/Constants.h"
#include "Scripts/Match/Models/OnlineMatchModel.h"
#include "Scripts/Title/MatchMaking/MatchTicketModel.h"

namespace Whitmoor::Scripts::Title::MatchMaking {

using Match::Entities::MatchEntity;

MatchmakingViewModel::MatchmakingViewModel(OnlineSearchSettings settings)
    : _settings(std::move(settings)), _ticketModel(std::make_unique<MatchTicketModel>()) {
    // Checked before the match model is built, because that model is given the same scheduler.
    if (_settings.MainThread == nullptr) {
        throw std::invalid_argument("Matchmaking needs a main-thread scheduler");
    }
    _matchModel = std::make_unique<Match::Models::OnlineMatchModel>(_settings.MainThread);
}

MatchmakingViewModel::~MatchmakingViewModel() {
    Dispose();
}

void MatchmakingViewModel::CreateMatchTicket(bool isUseJackTicket) {
    // Forgets the previous search. While the pool id is empty DeleteTicket does nothing, and
    // lowering _isCanceled lets replies count again.
    _poolId.clear();
    _isCanceled = false;
    _subscriptions.Add(
        _ticketModel
            ->CreateTicket(_settings.AppVersion, Scripts::Common::Constants::CurrentSeason, isUseJackTicket)
            .ObserveOn(*_settings.MainThread)
            .Subscribe(
                [this](const MatchTicketCreationResponseEntity& reply) {
                    if (_isCanceled) {
                        return;
                    }
                    _poolId = reply.MatchTicketPoolId;
                    ListenTicket(_poolId, _settings.MyId);
                },
                [this](std::exception_ptr error) {
                    ErrorMessage.OnNext(_settings.ConnectionFailed("Creating a match ticket", error));
                }));
}

void MatchmakingViewModel::ListenTicket(const std::string& poolId, const std::string& playerId) {
    _subscriptions.Add(_ticketModel->Listen(poolId, playerId)
                           .ObserveOn(*_settings.MainThread)
                           .Subscribe([this, playerId](const std::optional<MatchTicketEntity>& ticket) {
                               OnTicket(ticket, playerId);
                           }));
}

void MatchmakingViewModel::OnTicket(const std::optional<MatchTicketEntity>& ticket,
                                    const std::string& playerId) {
    // An empty match id means the ticket is still waiting, so the listener stays connected for the
    // next snapshot.
    if (!ticket || _isCanceled || ticket->MatchId.empty()) {
        return;
    }
    // Copied first, because Dispose drops the subscription that delivered the ticket.
    const std::string matchId = ticket->MatchId;
    Dispose();
    // Raised before joining, so the controller has its join timer running before the match can be
    // reported complete.
    IsMatchFound.OnNext(true);
    JoinMatchAndStartListening(matchId, playerId);
}

void MatchmakingViewModel::JoinMatchAndStartListening(const std::string& matchId,
                                                      const std::string& playerId) {
    // Outlives Dispose, which the time-out path calls just before UpdateAsInvalidMatch needs this
    // id.
    _receivedMatchId = matchId;
    StopListeningMatch();
    // Listening is set up before the join request, so the changes that the join causes arrive as
    // snapshots.
    _subscriptions.Add(_matchModel->ListenMatchDocument(matchId).Subscribe(
        [this](const std::optional<MatchEntity>& match) { OnMatch(match); }));
    _subscriptions.Add(_matchModel->JoinMatch(matchId, playerId)
                           .ObserveOn(*_settings.MainThread)
                           .Subscribe([](const bool&) {},
                                      [this](std::exception_ptr error) {
                                          ErrorMessage.OnNext(
                                              _settings.ConnectionFailed("Joining the match", error));
                                      }));
}

void MatchmakingViewModel::OnMatch(const std::optional<MatchEntity>& match) {
    if (!match || _isCanceled || match->IsInvalid) {
        return;
    }
    if (!match->EndedAt.is_null()) {
        StopListeningMatch();
        return;
    }
    // Evaluated afresh on each snapshot: with five of six seats joined nothing happens, and the
    // snapshot with the sixth lets the match through.
    const bool allJoined = std::all_of(match->Players.begin(), match->Players.end(),
                                       [](const auto& seat) { return seat.second.IsJoined; });
    if (allJoined) {
        const MatchEntity enabled = *match;
        // Must come before the event. Its handler in the controller deletes the ticket through
        // _subscriptions, and clearing them afterwards would drop that subscription. The match is
        // copied above because this call also ends the listener that supplied it.
        Dispose();
        EnabledMatch.OnNext(enabled);
    }
}

void MatchmakingViewModel::UpdateAsInvalidMatch() {
    _subscriptions.Add(_matchModel->InvalidateMatch(_receivedMatchId)
                           .ObserveOn(*_settings.MainThread)
                           .Subscribe([this](const bool& ok) { IsUpdatedInvalidMatch.OnNext(ok); },
                                      [this](std::exception_ptr error) {
                                          ErrorMessage.OnNext(
                                              _settings.ConnectionFailed("Giving up the match", error));
                                      }));
}

// Without a pool id the ticket's path cannot be built, so there is nothing to request. A failure
// is only logged, since by then the player has left the search or is entering the match.
void MatchmakingViewModel::DeleteTicket() {
    if (_poolId.empty()) {
        return;
    }
    _subscriptions.Add(_ticketModel->DeleteTicket(_settings.MyId, _poolId)
                           .ObserveOn(*_settings.MainThread)
                           .Subscribe([](const bool&) {},
                                      [this](std::exception_ptr error) {
                                          _settings.LogAndRecord("Deleting the match ticket", error);
                                      }));
}

void MatchmakingViewModel::Cancel() {
    // Set before anything is torn down, so a reply that still gets through is ignored. The
    // deletion comes last because Dispose would clear its subscription.
    _isCanceled = true;
    Dispose();
    DeleteTicket();
}

void MatchmakingViewModel::Dispose() {
    StopListeningMatchTicket();
    StopListeningMatch();
    // Cleared, not disposed: a search goes on after a time-out with new subscriptions.
    _subscriptions.Clear();
}

void MatchmakingViewModel::StopListeningMatchTicket() {
    _ticketModel->StopListen();
}

void MatchmakingViewModel::StopListeningMatch() {
    // The same match model is used again after this, when a requeued search calls
    // ListenMatchDocument on it.
    _matchModel->Dispose();
}

}  // namespace Whitmoor::Scripts::Title::MatchMaking
