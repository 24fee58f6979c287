/*
 * Drives a rank search by tying the view model's events to the searching view, the join timer and
 * the message broker. The constructor builds the parts and leaves the view hidden; Awake makes the
 * subscriptions. A found match starts the timer, and from there either everyone joins and the
 * match is handed over, or the countdown completes and the match is invalidated, which leads back
 * to a new ticket. Each round gets its own timer object, with its time-out subscription held in
 * _joinTimeUp.
 */
#include "Scripts/Title/MatchMaking/MatchMakingController.h"

#include <utility>

#include <spdlog/spdlog.h>

#include "Platform/Engine/UI/Button.h"
#include "Platform/Rx/MessageBroker.h"
#include "Scripts/Common/Controller/PrepareMatchMessages.h"
#include "Scripts/Common/Extensions/StringToEnumExtensions.h"
#include "Scripts/Common/Util/CountDownTimer.h"
#include "Scripts/Match/Entities/MatchEntity.h"
#include "Scripts/Title/MatchMaking/MatchMakingSearchingView.h"
#include "Scripts/Title/MatchMaking/MatchmakingViewModel.h"

namespace Whitmoor::Scripts::Title::MatchMaking {

using Scripts::Common::Controller::StartMatchMakingMessage;
using Scripts::Common::Util::CountDownTimer;

MatchMakingController::MatchMakingController(OnlineSearchControllerSettings settings, std::string name)
    : Node(std::move(name)), _settings(std::move(settings)) {
    // Settings without a broker fall back to the shared default, so later code uses the pointer
    // unchecked.
    if (_settings.Broker == nullptr) {
        _settings.Broker = &Platform::Rx::MessageBroker::Default();
    }
    Stretch();
    _viewModel = std::make_unique<MatchmakingViewModel>(_settings.Search);
    _joinTimer = std::make_unique<CountDownTimer>(JoinTimeLimit, *_settings.Search.MainThread);
    _searchingView = &AddChild<MatchMakingSearchingView>(_settings.Search.Localize);
    _searchingView->SetActive(false);
}

MatchMakingController::~MatchMakingController() = default;

void MatchMakingController::Awake() {
    auto& mainThread = *_settings.Search.MainThread;
    Own(_settings.Broker->Receive<StartMatchMakingMessage>()
            .ObserveOn(mainThread)
            .Subscribe([this](const StartMatchMakingMessage& message) {
                // Kept so that a requeue can ask for a ticket with the same flag.
                _message = message;
                StartMatchmaking(message.IsUseJackTicket);
            }));
    Own(_viewModel->IsMatchFound.Subscribe([this](const bool& found) {
        if (found) {
            _searchingView->SetWaitingForOpponent();
            StartJoinTimer();
        }
    }));
    Own(_viewModel->EnabledMatch.Subscribe(
        [this](const Match::Entities::MatchEntity& match) { HandOver(match); }));
    // The flag delivered here is ignored: a reply of either value leads to a new ticket, and only
    // an error stops the search.
    Own(_viewModel->IsUpdatedInvalidMatch.Subscribe([this](const bool&) {
        // Queue again with a fresh ticket.
        ResetSearchingView();
        _viewModel->CreateMatchTicket(_message ? _message->IsUseJackTicket : false);
        ReplaceJoinTimer();
    }));
    Own(_viewModel->ErrorMessage.Subscribe([this](const std::string& message) {
        _joinTimer->StopCountingDown();
        ShowErrorPopUp(message);
    }));
    Own(_searchingView->CancelButton().OnClickAsObservable().Subscribe([this](const auto&) {
        Cancel();
        Canceled.OnNext(true);
    }));
}

void MatchMakingController::OnDestroy() {
    // The subscription goes first, so nothing the timer sends while stopping can reach the
    // time-out handler.
    _joinTimeUp.Dispose();
    _joinTimer->StopCountingDown();
    _viewModel->Dispose();
}

void MatchMakingController::StartMatchmaking(bool isUseJackTicket) {
    if (!_message) {
        _message = StartMatchMakingMessage{isUseJackTicket};
    }
    _myName = _settings.MyName;
    _searchingView->SetActive(true);
    ResetSearchingView();
    _viewModel->CreateMatchTicket(isUseJackTicket);
}

void MatchMakingController::ResetSearchingView() {
    // A rank search always shows six seats, whatever the size of the match to come.
    _searchingView->SetFirstPlayerName(_myName, RankSeats, false);
}

void MatchMakingController::StartJoinTimer() {
    ReplaceJoinTimer();
    // Completion of the countdown is the time-out signal, so the handler for its values is empty.
    // Subscribing comes before the start so that completion cannot be missed.
    _joinTimeUp.Set(_joinTimer->TimeLeft().Subscribe(
        [](const float&) {},
        [this]() {
            spdlog::info("Not every player joined match {} in time; queueing again",
                         _viewModel->ReceivedMatchId());
            // Dispose has to precede the invalidation: it clears the view model's subscriptions,
            // and in the other order the reply that triggers the requeue would be dropped.
            _viewModel->Dispose();
            _viewModel->UpdateAsInvalidMatch();
        }));
    _joinTimer->StartCountingDown();
}

void MatchMakingController::ReplaceJoinTimer() {
    _joinTimeUp.Clear();
    _joinTimer = std::make_unique<CountDownTimer>(JoinTimeLimit, *_settings.Search.MainThread);
}

void MatchMakingController::HandOver(const Match::Entities::MatchEntity& match) {
    _joinTimer->StopCountingDown();
    _viewModel->DeleteTicket();
    _settings.Broker->Publish(MakePrepareOnlineMatchMessage(
        match, Scripts::Common::Extensions::GetMatchType(match.Type), _settings.ShowEmoji));
}

// Does not raise Canceled itself; the cancel button and the error pop-up do that after calling it.
void MatchMakingController::Cancel() {
    _joinTimer->StopCountingDown();
    _viewModel->Cancel();
    _searchingView->SetActive(false);
}

void MatchMakingController::ShowErrorPopUp(const std::string& message) {
    ShowSearchErrorPopUp(_settings.Search, message, [this] {
        Cancel();
        Canceled.OnNext(true);
    });
    ErrorShown.OnNext(message);
}

}  // namespace Whitmoor::Scripts::Title::MatchMaking
