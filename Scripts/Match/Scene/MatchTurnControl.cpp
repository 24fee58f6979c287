// Who may act after each presented record, the local turn timer, the AI seats, the presence loops
// and leaving the match when it is lost.
// The heads-up views first: their headers name the shared Common namespace in a way that the
// match rules' own Common namespace, once declared, would capture.
#include "Scripts/Match/UI/ConfirmView.h"
#include "Scripts/Match/UI/MatchView.h"
#include "Scripts/Match/UI/PhaseCutInView.h"

#include "Scripts/Match/MatchViewModel.h"

#include "Scripts/Match/Scene/MatchController.h"

#include <algorithm>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "Platform/Engine/App/EngineContext.h"
#include "Platform/Engine/Board/BoardView.h"
#include "Platform/Engine/Scene/SceneManager.h"
#include "Scripts/Common/Extensions/StringToEnumExtensions.h"
#include "Scripts/Common/UI/LoadingCanvas.h"
#include "Scripts/Common/UI/PopUpCanvas.h"
#include "Scripts/Common/Util/AnimationQueue.h"
#include "Scripts/Common/Util/CountDownTimer.h"
#include "Scripts/Match/ClientStatus/ClientStatusViewModel.h"
#include "Scripts/Match/Common/Constants.h"
#include "Scripts/Match/Common/Util.h"
#include "Scripts/Match/ConnectionStatus/ConnectionStatusViewModel.h"
#include "Scripts/Match/Objects/DetectiveTokenObject.h"
#include "Scripts/Match/Objects/TileObject.h"

namespace Whitmoor::Scripts::Match::Scene {

using Match::Common::Constants;

namespace {

// Whether the match still stands where an AI decision was made: the same day, phase and turn. A
// deferred AI move is dropped otherwise, since the seat (its own client come back, or the local
// player) may have moved first, and the rule applied to the newer record would be another move.
bool IsSameTurn(const Entities::MatchEntity& decidedOn, const Entities::MatchEntity& latest) {
    // Comparing the day alone would not be enough: on one day a midday move decided for one seat
    // must be dropped once the turn has passed to the next.
    return decidedOn.Day == latest.Day && decidedOn.Phase == latest.Phase &&
           decidedOn.TurnPlayerId == latest.TurnPlayerId;
}

}  // namespace

// Recomputes both permissions from the latest record. Outside the final vote they are exact
// opposites, so either the local seat or the AI seats may act. In the final vote both are true,
// because no single turn player holds up the others.
void MatchController::AllowPlayersActionIfNeeded() {
    if (_isDisposed || _viewModel == nullptr) {
        return;
    }
    const auto phase = _viewModel->GetPhase();
    const bool myTurn = _viewModel->IsMyTurn();
    _canPlayerAct = phase == MatchPhase::FinalVote || myTurn;
    _canAIAct = phase == MatchPhase::FinalVote || !myTurn;

    // Autoplay: the AI takes the local seat's move a moment after the seat may act.
    if (_services.Autoplay && !IsReplay() && !IsTutorial() && _canPlayerAct) {
        const auto& latest = _viewModel->GetLatestMatch();
        // Turn order says nothing in the final vote, so there the test is whether the local seat's
        // vote is already in the record.
        const bool needed =
            phase == MatchPhase::FinalVote ? !latest.IsFinishedFinalVote(_viewModel->GetMyId()) : myTurn;
        if (needed) {
            // The flag is read again after the second has passed, because time running out or
            // Dispose clears it, and the seat must not act after either.
            _timers.Add(_mainThread->Schedule(Platform::Rx::Seconds(1.0), [this] {
                if (_isDisposed || !_canPlayerAct) {
                    return;
                }
                _canPlayerAct = false;
                // As a confirmed tap does: a turn timer left running would act again on a later turn.
                if (_playerTimer) {
                    _playerTimer->StopCountingDown();
                }
                // Passing true matters: BehaveByAI ignores a final vote asked for with false, and
                // at night it would add a random delay.
                BehaveByAI(_viewModel->GetMyId(), true);
            }));
        }
    }
}

// Restarts the countdown for the local seat from the record's own limit; offline matches have
// none. The local id must be a seat of the record, since at throws for an unknown key.
void MatchController::StartTimer(const MatchEntity& match) {
    if (!IsOnline() || _isDisposed) {
        return;
    }
    const auto& me = match.Players.at(_viewModel->GetMyId());
    const float limit = match.GetTimeLimit();
    _view.SetTimeLeft(me, limit);
    if (_playerTimer) {
        _playerTimer->StopCountingDown();
    }
    // The old subscription goes before the timer is replaced, so an earlier turn's countdown can
    // neither redraw the time nor trigger a time-up in the new turn.
    _timerSubscription.Clear();
    _playerTimer = std::make_unique<Scripts::Common::Util::CountDownTimer>(limit, *_mainThread);
    // The capture copies the seat, so the callback does not depend on the record passed in staying
    // alive. The second handler treats the end of the countdown as time up: it takes the controls
    // away first and then lets the AI make the move.
    _timerSubscription.Set(_playerTimer->TimeLeft().Subscribe(
        [this, me](const float& seconds) { _view.SetTimeLeft(me, seconds); },
        [this] {
            if (_isDisposed) {
                return;
            }
            _canPlayerAct = false;
            _view.Confirm().Hide();
            _view.HideSkipButton();
            DeSelectAllTiles();
            BehaveByAI(_viewModel->GetMyId(), true);
        }));
    // Started only after subscribing, so that no tick is published without a listener.
    _playerTimer->StartCountingDown();
}

// Makes one AI move for the phase the record is in now, whatever prompted the call. Midday and
// night moves go through the animation queue and are checked again before they are applied, while
// votes are sent at once. The playerId chooses the seat at midday and in the provisional vote; the
// night move uses it only for the once-per-phase check, and the final vote is cast for the local
// seat.
void MatchController::BehaveByAI(const std::string& playerId, bool isTimeUp) {
    if (_isDisposed || _viewModel == nullptr || IsTutorial() || IsReplay()) {
        return;
    }
    auto* ai = _viewModel->GetAI();
    if (ai == nullptr) {
        return;
    }
    const auto& latest = _viewModel->GetLatestMatch();
    const auto phase = _viewModel->GetPhase();
    // Outside the final vote this closes the gate that the presence subscription tests, so no
    // further AI seat starts until AllowPlayersActionIfNeeded opens it again.
    _canAIAct = phase == MatchPhase::FinalVote;

    // A seat acts by AI at most once per day and phase, whatever asks for it.
    const auto key = fmt::format("day{0}{1}", latest.Day, latest.Phase);
    // With day 3 and a phase text of Night the key is day3Night. The first request for a key finds
    // an empty list, and later seats of the same phase are added to it.
    auto& behaved = _behavedAIs[key];
    if (std::find(behaved.begin(), behaved.end(), playerId) != behaved.end()) {
        return;
    }
    // Noted when the decision is made, not when the move lands, so a second request during the
    // queued animation is turned away.
    behaved.push_back(playerId);

    switch (phase) {
        case MatchPhase::Midday: {
            std::vector<AI::ITileObject*> tiles;
            for (const auto& tile : _tileObjects) {
                tiles.push_back(tile.get());
            }
            AI::IAI::TokenObjects tokens;
            for (const auto& [id, token] : _detectiveTokenObjects) {
                tokens.insert_or_assign(id, token.get());
            }
            const auto decision =
                ai->BehaveInvestigation(playerId, _viewModel->FindMovableTiles(), tiles, tokens);
            // Copied out of the tile object, so the queued callback needs only the value and not
            // the object.
            const auto position = decision.tileObject->GetTileEntity().Position;
            auto* token = TokenObject(playerId);
            // The record changes last: a half-second pause, then the token's slide, then
            // UpdateToken. Without a token object the slide is left out but the move is still
            // made.
            auto sequence = NewSequence();
            sequence->AppendInterval(0.5f);
            if (token != nullptr) {
                sequence->Append(
                    MoveTokenObject(*token, position, Constants::GetMoveTokenDuration(_matchType)));
            }
            // Captures a copy of the record the decision was based on, which gives IsSameTurn a
            // fixed point to compare with after the animation has run.
            sequence->AppendCallback([this, position, decidedOn = latest] {
                if (!_isDisposed && IsSameTurn(decidedOn, _viewModel->GetLatestMatch())) {
                    _viewModel->UpdateToken(position);
                }
            });
            Enqueue(sequence);
            break;
        }
        case MatchPhase::Night: {
            const auto decision =
                ai->BehaveCrime(_viewModel->FindCrimableTiles(), _viewModel->CanSkipCrime());
            // Seconds of pretended thinking; a move forced by time up or by autoplay gets none.
            const int delay = isTimeUp ? 0 : Match::Common::Util::GetRandomInterval();
            auto sequence = NewSequence();
            // The wait is scheduled from inside the queue, so it is counted from the moment
            // earlier animations are done, and the queue itself is not held up by it. The turn is
            // compared only after the wait, since it can change in the meantime.
            sequence->AppendCallback([this, decision, delay, decidedOn = latest] {
                _timers.Add(_mainThread->Schedule(Platform::Rx::Seconds(delay), [this, decision, decidedOn] {
                    if (!_isDisposed && IsSameTurn(decidedOn, _viewModel->GetLatestMatch())) {
                        _viewModel->CommitCrime(decision.TileEntity, decision.IsForceSkip);
                    }
                }));
            });
            Enqueue(sequence);
            break;
        }
        case MatchPhase::ProvisionalVote: {
            // Nothing is deferred here, so no second look at the turn is needed before the vote is
            // sent.
            const auto vote = ai->BehaveVote(_viewModel->FindVotableIds(playerId));
            _viewModel->UpdateProvisionalVote(vote.votedId);
            break;
        }
        case MatchPhase::FinalVote: {
            // Requests from the presence subscription carry false and end here; only a time-up or
            // autoplay casts the local seat's vote.
            if (!isTimeUp) {
                break;
            }
            const auto& myId = _viewModel->GetMyId();
            // The buttons are switched off before the vote goes out, so no tap can compete with
            // it.
            _view.SetInteractableVoteButtons(false, myId)->Play();
            const auto vote = ai->BehaveVote(_viewModel->FindVotableIds(myId));
            _viewModel->UpdateFinalVote(myId, vote.votedId);
            // A solo match only moves the seats aside; other match types also show the notice
            // about waiting for the remaining votes.
            if (_matchType == MatchType::Solo) {
                _view.MoveLeftAllPlayers()->Play();
                break;
            }
            auto sequence = NewSequence();
            sequence->Append(_view.CutIn().ShowWaitingFinalVotes());
            sequence->Join(_view.MoveLeftAllPlayers());
            sequence->Play();
            break;
        }
        default:
            break;
    }
}

// Sets up the status loop that also prompts AI seats and, for online matches only, the loop that
// reports this client as alive. Each view model is subscribed to before its loop is scheduled, so
// the first round already has listeners.
void MatchController::StartPresence(const MatchEntity& match) {
    if (IsTutorial() || IsReplay()) {
        return;
    }
    const auto& myId = _viewModel->GetMyId();
    _clientStatusViewModel =
        std::make_unique<ClientStatus::ClientStatusViewModel>(match.Id, myId, _matchType, *_mainThread);
    _subscriptions.Add(_clientStatusViewModel->AIPlayerId().Subscribe([this](const std::string& id) {
        // An id that arrives while AI seats may not act is ignored, not stored for later.
        if (_canAIAct) {
            BehaveByAI(id, false);
        }
    }));
    _subscriptions.Add(_clientStatusViewModel->ClientStatuses().Subscribe(
        [this](const ClientStatus::ClientStatusesEntity& statuses) {
            if (_isDisposed) {
                return;
            }
            const auto& latest = _viewModel->GetLatestMatch();
            for (const auto& [id, player] : latest.Players) {
                const auto found = statuses.Players.find(id);
                // A seat with no reported status keeps the display it has.
                if (found == statuses.Players.end()) {
                    continue;
                }
                _view.SetConnectionStatus(player, found->second.IsUnstable, found->second.IsDisconnected);
                // Losing the local seat ends the match here. The return leaves the loop at once,
                // because Dispose has just closed the view model that the record was read from.
                if (id == _viewModel->GetMyId() && found->second.IsDisconnected) {
                    ShowErrorPopup();
                    Dispose();
                    return;
                }
            }
        }));
    _aiLoopDisposable.Set(_mainThread->SchedulePeriodic(
        Platform::Rx::Seconds(ClientStatusLoopSeconds), Platform::Rx::Seconds(ClientStatusLoopSeconds),
        [this] {
            if (!_isDisposed && _clientStatusViewModel) {
                _clientStatusViewModel->CheckActForAIPlayer(_viewModel->GetLatestMatch());
            }
        }));

    if (!IsOnline()) {
        return;
    }
    _connectionStatusViewModel = std::make_unique<ConnectionStatus::ConnectionStatusViewModel>(
        match.Id, myId, match.Phase, *_mainThread);
    _subscriptions.Add(_connectionStatusViewModel->MyClientStatus().Subscribe(
        [this](const ConnectionStatus::MyClientStatusValue& status) {
            if (_isDisposed) {
                return;
            }
            const auto& latest = _viewModel->GetLatestMatch();
            // The pair holds the unstable flag first and the disconnected flag second, the same
            // order SetConnectionStatus takes above.
            _view.SetConnectionStatus(latest.Players.at(_viewModel->GetMyId()), status.first, status.second);
            if (status.second) {
                Dispose();
                ShowErrorPopup();
            }
        }));
    _connectionStatusLoopDisposable.Set(_mainThread->SchedulePeriodic(
        Platform::Rx::Seconds(ConnectionStatusLoopSeconds),
        Platform::Rx::Seconds(ConnectionStatusLoopSeconds), [this] {
            if (!_isDisposed && _connectionStatusViewModel) {
                _connectionStatusViewModel->UpdateIsAlive(_viewModel->GetLatestMatch().Phase);
            }
        }));
}

// Ends all play but frees nothing, so the pointers stay set and later callbacks can still test
// them. Delayed moves held in _timers are not cancelled here; they check _isDisposed when they
// fire. Further calls do nothing, which lets several error paths call it.
void MatchController::Dispose() {
    if (_isDisposed) {
        return;
    }
    // Set before the parts are shut down, so a callback raised by the shutdown itself returns
    // early.
    _isDisposed = true;
    _canPlayerAct = false;
    _canAIAct = false;
    _aiLoopDisposable.Dispose();
    _connectionStatusLoopDisposable.Dispose();
    if (_playerTimer) {
        _playerTimer->StopCountingDown();
    }
    if (_viewModel) {
        _viewModel->Dispose();
    }
    if (_clientStatusViewModel) {
        _clientStatusViewModel->Dispose();
    }
    if (_connectionStatusViewModel) {
        _connectionStatusViewModel->Dispose();
    }
    DisposeEmotionChat();
}

void MatchController::OnError(const std::string& message) {
    spdlog::warn("Match command failed: {}", message);
    Dispose();
    ShowErrorPopup();
}

// Offers a single button, so the only way on is the title scene. Without a pop-up canvas there is
// nothing to press, and the scene is left directly.
void MatchController::ShowErrorPopup() {
    auto* popUp = Scripts::Common::UI::PopUpCanvas::Instance();
    if (popUp == nullptr) {
        LeaveToTitle();
        return;
    }
    popUp->SetTitleBodyActions(Term(ErrorTitleTerm), Term(ErrorBodyTerm),
                               Scripts::Common::UI::PopUpAction(Term(ErrorButtonTerm), [this] {
                                   if (auto* loading = Scripts::Common::UI::LoadingCanvas::Instance()) {
                                       loading->Show(Scripts::Common::UI::LoadingCanvas::DefaultMessage);
                                   }
                                   LeaveToTitle();
                                   // Looked up again when pressed, since the canvas found earlier
                                   // may be gone by then.
                                   if (auto* shown = Scripts::Common::UI::PopUpCanvas::Instance()) {
                                       shown->Hide();
                                   }
                               }));
    popUp->Show();
}

// Where no title scene is registered, this only logs a warning and the current scene stays loaded.
void MatchController::LeaveToTitle() {
    auto* context = Context();
    if (context == nullptr || context->scenes == nullptr || !context->scenes->IsRegistered(TitleSceneName)) {
        spdlog::warn("No title scene to return to");
        return;
    }
    context->scenes->LoadScene(TitleSceneName);
}

void MatchController::AskToLeave() {
    auto* popUp = Scripts::Common::UI::PopUpCanvas::Instance();
    // Shared by the yes button and by the case without a pop-up canvas, where the match is left
    // without asking. Dispose comes before the scene change, so the loops and the turn timer have
    // stopped by the time the title loads.
    auto leave = [this] {
        if (auto* shown = Scripts::Common::UI::PopUpCanvas::Instance()) {
            shown->Hide();
        }
        Dispose();
        if (auto* loading = Scripts::Common::UI::LoadingCanvas::Instance()) {
            loading->FadeIn(Scripts::Common::UI::LoadingCanvas::DefaultMessage);
        }
        LeaveToTitle();
    };
    if (popUp == nullptr) {
        leave();
        return;
    }
    // Asking does not pause the match: the turn timer and the loops run on until yes is pressed,
    // and no merely hides the question.
    popUp->SetTitleBodyActions(Term(LeaveTitleTerm), Term(LeaveBodyTerm),
                               Scripts::Common::UI::PopUpAction(Term(LeaveYesTerm), leave),
                               Scripts::Common::UI::PopUpAction(Term(LeaveNoTerm), [] {
                                   if (auto* shown = Scripts::Common::UI::PopUpCanvas::Instance()) {
                                       shown->Hide();
                                   }
                               }));
    popUp->Show();
}

}  // namespace Whitmoor::Scripts::Match::Scene
