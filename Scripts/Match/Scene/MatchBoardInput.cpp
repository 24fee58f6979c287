// The local player's hands on the board: tile taps and their pop-up, skip, vote buttons, replay
// steps, the tutorial's say over them, and the keys.
// The heads-up views first: their headers name the shared Common namespace in a way that the
// match rules' own Common namespace, once declared, would capture.
#include "Scripts/Match/UI/ConfirmView.h"
#include "Scripts/Match/UI/MatchView.h"
#include "Scripts/Match/UI/PhaseCutInView.h"

#include "Scripts/Match/MatchViewModel.h"

#include "Scripts/Match/Scene/MatchController.h"

#include <SDL2/SDL.h>

#include <utility>

#include <fmt/format.h>

#include "Platform/Engine/App/EngineContext.h"
#include "Platform/Engine/Board/BoardScene.h"
#include "Platform/Engine/Board/BoardTile.h"
#include "Platform/Engine/Board/BoardView.h"
#include "Platform/Engine/Input/Input.h"
#include "Platform/Rx/MessageBroker.h"
#include "Scripts/Common/UI/LoadingCanvas.h"
#include "Scripts/Common/UI/PopUpCanvas.h"
#include "Scripts/Common/Util/AnimationQueue.h"
#include "Scripts/Common/Util/CountDownTimer.h"
#include "Scripts/Common/WhitmoorException.h"
#include "Scripts/Match/Common/Constants.h"
#include "Scripts/Match/Objects/DetectiveTokenObject.h"
#include "Scripts/Match/Objects/TileObject.h"
#include "Scripts/Match/Tutorial/Messages/TutorialEndScenarioMessage.h"
#include "Scripts/Match/Tutorial/Messages/TutorialForceSkipCrimeMessage.h"
#include "Scripts/Match/Tutorial/Messages/TutorialStartUserInteractionMessage.h"
#include "Scripts/Match/Tutorial/TutorialScenarioManager.h"

namespace Whitmoor::Scripts::Match::Scene {

using Match::Common::Constants;
using Tutorial::TutorialScenarioManager;

namespace {

// No tutorial step takes input between one step's action and the next step's call for one.
constexpr int NoTutorialInteraction = -1;

// True for the final vote and for scenarios whose entity needs a provisional vote. The range test
// comes before MakeScenarioEntity, so NoTutorialInteraction (-1) never reaches it.
bool IsTutorialVoteScenario(int scenario) {
    return scenario == TutorialScenarioManager::FinalVoteScenario ||
           (scenario >= 0 && scenario <= TutorialScenarioManager::LastScenario &&
            TutorialScenarioManager::MakeScenarioEntity(scenario, nullptr).NeedProvisionalVote);
}

}  // namespace

// Connects the view, the board and the tutorial messages to the handlers below. Button presses
// pass Throttle first, while a board tap goes straight to HandleTileTap, which does its own
// checks. A replay gets the step buttons and no tile taps; other matches get the taps.
void MatchController::BindInput() {
    // Confirm and cancel are one stream: one of them per second.
    _subscriptions.Add(_view.Confirm().ConfirmClicked.Subscribe([this] {
        if (Throttle("popup")) {
            OnConfirm();
        }
    }));
    _subscriptions.Add(_view.Confirm().CancelClicked.Subscribe([this] {
        if (Throttle("popup")) {
            OnCancel();
        }
    }));
    _subscriptions.Add(_view.SkipClicked.Subscribe([this] {
        if (Throttle("skip")) {
            OnSkip();
        }
    }));
    _subscriptions.Add(_view.VoteClicked.Subscribe([this](const std::string& id) {
        // The player id is part of the key, so each vote button has its own time limit. A second
        // vote for someone else is stopped by _canPlayerAct in OnVote instead.
        if (Throttle("vote" + id)) {
            OnVote(id);
        }
    }));
    _subscriptions.Add(_view.ReplayPreviousClicked.Subscribe([this] {
        if (Throttle("previous")) {
            OnReplayPrevious();
        }
    }));
    _subscriptions.Add(_view.ReplayNextClicked.Subscribe([this] {
        if (Throttle("next")) {
            OnReplayNext();
        }
    }));
    _subscriptions.Add(_view.TitleClicked.Subscribe([this] {
        if (Throttle("title")) {
            // The match is disposed before the screen changes. The loading cover is optional:
            // without one, leaving goes ahead all the same.
            Dispose();
            if (auto* loading = Scripts::Common::UI::LoadingCanvas::Instance()) {
                loading->FadeIn(Scripts::Common::UI::LoadingCanvas::DefaultMessage);
            }
            LeaveToTitle();
        }
    }));
    if (IsReplay()) {
        _view.SetReplaySteps(_numReplayCurrentSteps, _numReplayTotalSteps);
        // Both step buttons start locked; RefreshReplayButtons unlocks them when the queue reports
        // that it is idle.
        _view.SetReplayButtonsInteractable(false, false);
        _subscriptions.Add(_queue->IsPlayingQueueSubject().Subscribe(
            [this](const bool& playing) { RefreshReplayButtons(playing); }));
    } else {
        _subscriptions.Add(_board.Clicked.Subscribe([this](const glm::vec2&) { HandleTileTap(); }));
    }

    // Delivered on the main thread because the handler touches views. The stored scenario decides
    // which taps, skips and votes the tutorial lets through, until one of them is accepted and
    // resets it.
    _subscriptions.Add(
        _broker->Receive<Tutorial::TutorialStartUserInteractionMessage>()
            .ObserveOn(*_mainThread)
            .Subscribe([this](const Tutorial::TutorialStartUserInteractionMessage& message) {
                _tutorialUserInteractionScenario = message.Scenario;
                if (Tutorial::TutorialScenarioManager::IsInteractableSkipButton(message.Scenario)) {
                    auto sequence = NewSequence();
                    sequence->Append(_view.ShowSkipButton(true));
                    Enqueue(sequence);
                }
            }));
    _subscriptions.Add(_broker->Receive<Tutorial::TutorialForceSkipCrimeMessage>()
                           .ObserveOn(*_mainThread)
                           .Subscribe([this](const Tutorial::TutorialForceSkipCrimeMessage&) {
                               auto sequence = NewSequence();
                               // The commit waits its turn in the animation queue, and the match
                               // may be disposed in the meantime, so the flag is checked when the
                               // callback runs and not when the message arrives.
                               sequence->AppendCallback([this] {
                                   if (!_isDisposed) {
                                       _viewModel->CommitCrime(std::nullopt, true);
                                   }
                               });
                               Enqueue(sequence);
                           }));
}

bool MatchController::Throttle(const std::string& control) {
    const double now = _mainThread->Clock().NowSeconds();
    const auto found = _lastPress.find(control);
    if (found != _lastPress.end() && now - found->second < ButtonThrottleSeconds) {
        return false;
    }
    _lastPress[control] = now;
    return true;
}

// Opens the confirm pop-up for the tapped tile and remembers the tile; nothing reaches the match
// until OnConfirm. Taps are ignored while a pop-up is already open, so the selection cannot change
// beneath it.
void MatchController::HandleTileTap() {
    auto* context = Context();
    if (context == nullptr || context->input == nullptr || _viewModel == nullptr) {
        return;
    }
    if (_view.Confirm().IsShowing() || !_canPlayerAct || IsReplay()) {
        return;
    }
    // The ray starts where the pointer went down, so a finger that slides before it lifts still
    // picks the tile it first touched.
    const auto point = context->input->PointerDownPosition();
    const auto hit = _board.Raycast(point, "Tile");
    if (!hit) {
        return;
    }
    Objects::TileObject* tile = nullptr;
    // The ray gives back a board object, so its tile is found by comparing pointers. A hit that
    // belongs to no tile is ignored.
    for (const auto& candidate : _tileObjects) {
        if (candidate->Board().get() == hit->object.get()) {
            tile = candidate.get();
        }
    }
    if (tile == nullptr) {
        return;
    }
    // The tutorial's limit comes on top of the match's own check below; a tile needs both to
    // agree.
    if (IsTutorial() && !Tutorial::TutorialScenarioManager::CanChooseTile(_tutorialUserInteractionScenario,
                                                                          tile->GetTileEntity())) {
        return;
    }
    if (!_viewModel->CanChoseTile(tile->GetTileEntity())) {
        return;
    }
    // Front rows get the pop-up above the tile, the rows behind get it below.
    const auto world = tile->WorldPosition();
    // A Z of 0 or 1 counts as front and moves the anchor one world unit towards +Z; from 2 on it
    // moves one unit towards -Z.
    const bool above = tile->GetTileEntity().Position.Z < 2;
    const auto anchor = _board.WorldToCanvas(world + glm::vec3(0.0f, 0.0f, above ? 1.0f : -1.0f));
    // Checked before anything is shown or selected, so a point that cannot be placed on the canvas
    // leaves no half-open choice.
    if (!anchor) {
        return;
    }
    _view.Confirm().SetIsNight(_viewModel->GetPhase() == MatchPhase::Night);
    _view.Confirm().SetPlacement(*anchor, above);
    _view.Confirm().Show();
    tile->Select();
    // A borrowed pointer into _tileObjects, so the tile must stay there until the choice is
    // confirmed or cancelled.
    _selectedTileObject = tile;
}

// Clears only the tiles' own selected state. _selectedTileObject stays set, and OnConfirm relies
// on that, since it reads the tile after this call.
void MatchController::DeSelectAllTiles() {
    for (const auto& tile : _tileObjects) {
        tile->DeSelect();
    }
}

void MatchController::OnCancel() {
    _view.Confirm().Hide();
    DeSelectAllTiles();
    _selectedTileObject = nullptr;
}

// Carries out the choice made in the pop-up. At midday the token walks first and the match is
// updated when it arrives; at night the crime is committed at once.
void MatchController::OnConfirm() {
    if (_playerTimer) {
        _playerTimer->StopCountingDown();
    }
    _view.Confirm().Hide();
    DeSelectAllTiles();
    if (!_canPlayerAct || _selectedTileObject == nullptr || _isDisposed) {
        return;
    }
    // Cleared before anything is queued or committed, so another confirm, skip or vote returns
    // early while this one is being carried out.
    _canPlayerAct = false;
    _canAIAct = false;
    const auto phase = _viewModel->GetPhase();
    const auto tile = _selectedTileObject->GetTileEntity();
    if (phase == MatchPhase::Midday) {
        auto sequence = NewSequence();
        if (auto* token = TokenObject(_viewModel->GetCurrentTurnPlayerId())) {
            sequence->Append(
                MoveTokenObject(*token, tile.Position, Constants::GetMoveTokenDuration(_matchType)));
        }
        // The position is copied, so the callback does not depend on the selection. It runs after
        // the walk, when the match may already be disposed. With no token object for the current
        // player, the update still runs, just without a walk.
        sequence->AppendCallback([this, position = tile.Position] {
            _selectedTileObject = nullptr;
            if (!_isDisposed) {
                _viewModel->UpdateToken(position);
            }
        });
        Enqueue(sequence);
    } else if (phase == MatchPhase::Night) {
        _viewModel->CommitCrime(tile, false);
        _view.HideSkipButton();
        _selectedTileObject = nullptr;
    } else {
        throw Scripts::Common::WhitmoorException(
            fmt::format("Invalid phase {0}", _viewModel->GetLatestMatch().Phase));
    }
    if (IsTutorial()) {
        // Takes the scenario and closes tutorial input in one step. The reset comes before the
        // message, so a new scenario started in answer is not overwritten.
        const int scenario = std::exchange(_tutorialUserInteractionScenario, NoTutorialInteraction);
        _broker->Publish(Tutorial::TutorialEndScenarioMessage{scenario});
    }
}

// Ends the choice without a tile, through the same CommitCrime call that a confirmed tile uses at
// night. In the tutorial it works only in scenarios that allow the skip button.
void MatchController::OnSkip() {
    if (!_canPlayerAct || _isDisposed) {
        return;
    }
    if (IsTutorial() &&
        !TutorialScenarioManager::IsInteractableSkipButton(_tutorialUserInteractionScenario)) {
        return;
    }
    _canPlayerAct = false;
    _canAIAct = false;
    if (_playerTimer) {
        _playerTimer->StopCountingDown();
    }
    DeSelectAllTiles();
    _viewModel->CommitCrime(std::nullopt, false);
    _view.HideSkipButton();
    if (IsTutorial()) {
        const int scenario = std::exchange(_tutorialUserInteractionScenario, NoTutorialInteraction);
        _broker->Publish(Tutorial::TutorialEndScenarioMessage{scenario});
    }
}

// Records the local player's vote and queues the animations that follow it. _canPlayerAct blocks a
// second vote at once, before the queued step has locked the buttons on screen.
void MatchController::OnVote(const std::string& playerId) {
    if (!_canPlayerAct || _isDisposed) {
        return;
    }
    // The tutorial's vote buttons may be usable before the step that asks for the vote.
    if (IsTutorial() && !IsTutorialVoteScenario(_tutorialUserInteractionScenario)) {
        return;
    }
    _canPlayerAct = false;
    const auto& myId = _viewModel->GetMyId();
    auto sequence = NewSequence();
    sequence->Append(_view.SetInteractableVoteButtons(false, myId));
    if (_playerTimer) {
        _playerTimer->StopCountingDown();
    }
    // A solo match takes the vote as final without looking at the phase, and shows no cut-in about
    // waiting for other votes.
    if (_matchType == MatchType::Solo) {
        _viewModel->UpdateFinalVote(myId, playerId);
        sequence->Append(_view.MoveLeftAllPlayers());
    } else if (_viewModel->GetPhase() == MatchPhase::ProvisionalVote) {
        _viewModel->UpdateProvisionalVote(playerId);
    } else if (_viewModel->GetPhase() == MatchPhase::FinalVote) {
        _viewModel->UpdateFinalVote(myId, playerId);
        sequence->Append(_view.CutIn().ShowWaitingFinalVotes());
        sequence->Join(_view.MoveLeftAllPlayers());
    }
    if (IsTutorial()) {
        const int scenario = std::exchange(_tutorialUserInteractionScenario, NoTutorialInteraction);
        // The tutorial hears of the vote only after the animations before this callback have
        // ended. The scenario is captured by value because the field has already been reset.
        sequence->AppendCallback(
            [this, scenario] { _broker->Publish(Tutorial::TutorialEndScenarioMessage{scenario}); });
    }
    Enqueue(sequence);
}

// Steps the replay back by one, never below 0. While the queue is playing the press is refused, so
// a step does not begin in the middle of another's animation.
void MatchController::OnReplayPrevious() {
    if (!IsReplay() || _numReplayCurrentSteps <= 0 || _queue->IsPlayingQueue()) {
        return;
    }
    --_numReplayCurrentSteps;
    _viewModel->ReplayPrevious();
    _view.SetReplaySteps(_numReplayCurrentSteps, _numReplayTotalSteps);
}

void MatchController::OnReplayNext() {
    if (!IsReplay() || _numReplayCurrentSteps >= _numReplayTotalSteps || _queue->IsPlayingQueue()) {
        return;
    }
    ++_numReplayCurrentSteps;
    _viewModel->ReplayNext();
    _view.SetReplaySteps(_numReplayCurrentSteps, _numReplayTotalSteps);
    // With 5 steps in total, the press at step 4 makes it 5 and hides the step buttons.
    if (_numReplayCurrentSteps >= _numReplayTotalSteps) {
        _view.SetReplayButtonsVisible(false);
    }
}

// Runs on each report of the queue's playing state. While it plays both buttons are locked; when
// idle with 3 steps in total, step 0 allows only next, steps 1 and 2 allow both, and step 3 allows
// only previous.
void MatchController::RefreshReplayButtons(bool isPlaying) {
    if (!IsReplay()) {
        return;
    }
    _view.SetReplayButtonsInteractable(!isPlaying && _numReplayCurrentSteps > 0,
                                       !isPlaying && _numReplayCurrentSteps < _numReplayTotalSteps);
    // Autoplay steps a replay forward by itself, half a second after each step has been shown.
    if (_services.Autoplay && !isPlaying && _numReplayCurrentSteps < _numReplayTotalSteps) {
        // The state is checked again when the timer fires, since the match may be disposed or the
        // queue playing by then. Each step's animation ends in a new idle report, which schedules
        // the following step.
        _timers.Add(_mainThread->Schedule(Platform::Rx::Seconds(0.5), [this] {
            if (!_isDisposed && _view.ReplayNextButton().Interactable()) {
                OnReplayNext();
            }
        }));
    }
}

// Gives the keyboard the same actions as the buttons. Enter and Escape share the "popup" limit
// with the confirm and cancel buttons, so a key and a click in quick succession count as one
// press.
void MatchController::UpdateKeys() {
    auto* context = Context();
    if (context == nullptr || context->input == nullptr) {
        return;
    }
    const auto& input = *context->input;
    if (input.KeyWentDown(SDLK_RETURN) || input.KeyWentDown(SDLK_KP_ENTER)) {
        if (_view.Confirm().IsShowing() && _selectedTileObject != nullptr && Throttle("popup")) {
            OnConfirm();
        }
    }
    if (input.KeyWentDown(SDLK_ESCAPE)) {
        // Escape deals with the topmost thing first. The return stands outside the Throttle test,
        // so even a refused press ends here and does not go on to leave the match.
        if (_view.Confirm().IsShowing()) {
            if (Throttle("popup")) {
                OnCancel();
            }
            return;
        }
        auto* popUp = Scripts::Common::UI::PopUpCanvas::Instance();
        // An open pop-up keeps the player from leaving beneath it. One that is active but fully
        // transparent does not count.
        if (popUp != nullptr && popUp->IsActiveSelf() && popUp->Opacity() > 0.0f) {
            return;
        }
        // A replay or a match whose result is shown is left at once; a match still running asks
        // first.
        if (IsReplay() || _resultShown) {
            Dispose();
            LeaveToTitle();
        } else {
            AskToLeave();
        }
    }
}

}  // namespace Whitmoor::Scripts::Match::Scene
