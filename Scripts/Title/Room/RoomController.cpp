/*
 * Joins the room view-model to the searching view: Create, Join and Cancel go down to the
 * view-model, and its subjects come back as seat names, an error pop-up or the message that
 * prepares the match. Awake makes the subscriptions, so it has to run before Create or Join for
 * their results to reach the screen. The view is shown before the request goes out and hidden on
 * an error or a cancel, while a complete match only ends the listening.
 */
#include "Scripts/Title/Room/RoomController.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Platform/Engine/UI/Button.h"
#include "Platform/Rx/MessageBroker.h"
#include "Scripts/Match/Entities/MatchEntity.h"
#include "Scripts/Title/MatchMaking/MatchMakingSearchingView.h"
#include "Scripts/Title/Room/RoomViewModel.h"

namespace Whitmoor::Scripts::Title::Room {

using Match::Entities::MatchEntity;
using Match::Entities::MatchPlayerEntity;

RoomController::RoomController(MatchMaking::OnlineSearchControllerSettings settings, std::string name)
    : Node(std::move(name)), _settings(std::move(settings)) {
    // Filled in once here, so the later Publish can use the pointer without a null check.
    if (_settings.Broker == nullptr) {
        _settings.Broker = &Platform::Rx::MessageBroker::Default();
    }
    Stretch();
    _viewModel = std::make_unique<RoomViewModel>(_settings.Search);
    _searchingView = &AddChild<MatchMaking::MatchMakingSearchingView>(_settings.Search.Localize);
    _searchingView->SetActive(false);
}

RoomController::~RoomController() = default;

void RoomController::Awake() {
    Own(_viewModel->RoomId.Subscribe(
        [this](const std::string& roomId) { _searchingView->SetRoomId(roomId); }));
    Own(_viewModel->SearchingMatch.Subscribe([this](const MatchEntity& match) {
        std::vector<const MatchPlayerEntity*> seats;
        for (const auto& [id, player] : match.Players) {
            seats.push_back(&player);
        }
        // Players is walked by id, which need not be the seating order. Ids a, b, c with Order 2,
        // 0, 1 are listed as b, c, a.
        std::stable_sort(seats.begin(), seats.end(),
                         [](const auto* a, const auto* b) { return a->Order < b->Order; });
        std::vector<std::string> names;
        for (const auto* seat : seats) {
            names.push_back(seat->PlayerName);
        }
        _searchingView->SetPlayers(names, match.NumPlayers);
    }));
    Own(_viewModel->EnabledMatch.Subscribe([this](const MatchEntity& match) {
        _settings.Broker->Publish(MatchMaking::MakePrepareOnlineMatchMessage(
            match, Scripts::Common::Constants::MatchType::Room, _settings.ShowEmoji));
        // Without this, a joiner's next snapshot with every seat joined would publish the same
        // match again.
        _viewModel->StopListeningAll();
    }));
    Own(_viewModel->ErrorMessage.Subscribe([this](const std::string& message) {
        _searchingView->SetActive(false);
        MatchMaking::ShowSearchErrorPopUp(_settings.Search, message, {});
        ErrorShown.OnNext(message);
    }));
    Own(_searchingView->CancelButton().OnClickAsObservable().Subscribe([this](const auto&) {
        Cancel();
        Canceled.OnNext(true);
    }));
}

void RoomController::OnDestroy() {
    _viewModel->StopListeningAll();
}

void RoomController::Create(const RoomRuleEntity& rule) {
    // The rule already gives the number of seats, 6 by default; Join has no rule and passes 0.
    _searchingView->SetFirstPlayerName(_settings.MyName, rule.NumPlayer, true);
    _searchingView->SetActive(true);
    _viewModel->CreateRoom(rule);
}

void RoomController::Join(const std::string& roomId) {
    // The seats fill in from the room's match once it is heard.
    _searchingView->SetFirstPlayerName(_settings.MyName, 0, false);
    _searchingView->SetActive(true);
    _viewModel->Join(roomId);
}

// Does not send Canceled itself: that comes from the button's handler, so a cancel made from code
// stays silent.
void RoomController::Cancel() {
    _viewModel->Cancel();
    _searchingView->SetActive(false);
}

}  // namespace Whitmoor::Scripts::Title::Room
