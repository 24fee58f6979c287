/*
 * Runs a room from the request to the complete match: the reply's match id starts a listener,
 * whose snapshots go out as SearchingMatch until the seats are filled and EnabledMatch ends the
 * search. The creator waits for the others, stops listening and joins its own seat last, while a
 * joiner only watches. Requests, listeners and the join share one set of subscriptions, so
 * StopListeningAll drops whatever is under way.
 */
#include "Scripts/Title/Room/RoomViewModel.h"

#include <algorithm>
#include <stdexcept>

#include "Scripts/Common/Constants.h"
#include "Scripts/Match/Models/OnlineMatchModel.h"

namespace Whitmoor::Scripts::Title::Room {

using Match::Entities::MatchEntity;

RoomViewModel::RoomViewModel(MatchMaking::OnlineSearchSettings settings) : _settings(std::move(settings)) {
    if (_settings.MainThread == nullptr) {
        throw std::invalid_argument("Rooms need a main-thread scheduler");
    }
    // The match model gets the scheduler itself, which is why the listeners below add no
    // ObserveOn, unlike the room requests.
    _matchModel = std::make_unique<Match::Models::OnlineMatchModel>(_settings.MainThread);
}

RoomViewModel::~RoomViewModel() {
    // The subscriptions capture `this`, so they have to end before the members go.
    StopListeningAll();
}

void RoomViewModel::Fail(const std::string& what, const std::exception_ptr& error) {
    ErrorMessage.OnNext(_settings.ConnectionFailed(what, error));
}

void RoomViewModel::CreateRoom(const RoomRuleEntity& rule) {
    // Without this reset, every snapshot after an earlier Cancel would be ignored.
    _isCanceled = false;
    _subscriptions.Add(_roomModel.CreateRoom(Scripts::Common::Constants::CurrentSeason, rule)
                           .ObserveOn(*_settings.MainThread)
                           .Subscribe(
                               [this](const CreateRoomResponseEntity& reply) {
                                   RoomId.OnNext(reply.RoomId);
                                   StartListeningMatchForCreator(reply.MatchId);
                               },
                               [this](std::exception_ptr error) { Fail("Creating a room", error); }));
}

void RoomViewModel::Join(const std::string& roomId) {
    _isCanceled = false;
    _subscriptions.Add(_roomModel.JoinRoom(Scripts::Common::Constants::CurrentSeason, roomId)
                           .ObserveOn(*_settings.MainThread)
                           .Subscribe(
                               [this](const JoinRoomResponseEntity& reply) {
                                   // An unknown number comes back as a normal reply with an empty
                                   // id, so it gets its own message, is not logged or recorded as
                                   // a failure, and starts no listener.
                                   if (reply.MatchId.empty()) {
                                       ErrorMessage.OnNext(_settings.Translate(RoomDoesNotExistTerm));
                                       return;
                                   }
                                   StartListeningMatchForJoiner(reply.MatchId);
                               },
                               [this](std::exception_ptr error) { Fail("Joining a room", error); }));
}

void RoomViewModel::StartListeningMatchForCreator(const std::string& matchId) {
    _subscriptions.Add(_matchModel->ListenMatchDocument(matchId).Subscribe(
        [this](const std::optional<MatchEntity>& match) { OnCreatorSnapshot(match); }));
}

void RoomViewModel::StartListeningMatchForJoiner(const std::string& matchId) {
    _subscriptions.Add(_matchModel->ListenMatchDocument(matchId).Subscribe(
        [this](const std::optional<MatchEntity>& match) { OnJoinerSnapshot(match); }));
}

void RoomViewModel::OnCreatorSnapshot(const std::optional<MatchEntity>& match) {
    if (!match || _isCanceled) {
        return;
    }
    const auto& myId = _settings.MyId;
    // The own seat is left out, so the result does not depend on whether it is already marked.
    // With NumPlayers 6, five joined others give 5 + 1 = 6 and end the search; four give 5, and
    // the snapshot goes out as progress.
    const auto othersJoined =
        std::count_if(match->Players.begin(), match->Players.end(),
                      [&](const auto& seat) { return seat.second.PlayerId != myId && seat.second.IsJoined; });
    if (match->NumPlayers == othersJoined + 1) {
        // Copied because the snapshot may not outlast its subscription. Stopping has to come
        // before the join: StopListeningAll clears every subscription, so in the other order it
        // would drop the join too.
        const MatchEntity complete = *match;
        StopListeningAll();
        JoinAndStartMatch(complete, myId);
    } else {
        SearchingMatch.OnNext(*match);
    }
}

void RoomViewModel::OnJoinerSnapshot(const std::optional<MatchEntity>& match) {
    if (!match || _isCanceled) {
        return;
    }
    // A joiner marks no seat here; it waits for the creator's, which is joined last. EnabledMatch
    // repeats with each further full snapshot until a subscriber calls StopListeningAll.
    const bool allJoined = std::all_of(match->Players.begin(), match->Players.end(),
                                       [](const auto& seat) { return seat.second.IsJoined; });
    if (allJoined) {
        EnabledMatch.OnNext(*match);
    } else {
        SearchingMatch.OnNext(*match);
    }
}

void RoomViewModel::JoinAndStartMatch(const MatchEntity& match, const std::string& myId) {
    _subscriptions.Add(
        _matchModel->JoinMatch(match.Id, myId)
            .ObserveOn(*_settings.MainThread)
            .Subscribe([this, match](const bool&) { EnabledMatch.OnNext(match); },
                       [this](std::exception_ptr error) { Fail("Joining the room's match", error); }));
}

void RoomViewModel::Cancel() {
    // Makes the snapshot handlers ignore one that still arrives after the listeners are stopped.
    _isCanceled = true;
    StopListeningAll();
}

void RoomViewModel::StopListeningAll() {
    _matchModel->Dispose();
    // Cleared, not disposed: the screen may create or join another room.
    _subscriptions.Clear();
}

}  // namespace Whitmoor::Scripts::Title::Room
