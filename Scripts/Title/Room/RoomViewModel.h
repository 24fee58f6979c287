#pragma once
// A room from one player's side. The creator makes the room, shows its number and listens to its
// match until every other seat is joined, then marks its own seat joined last, which completes the
// match for everyone. A joiner joins by number and listens until every seat is joined. Cancelling
// only stops listening: the room stays on the backend. Replies and snapshots are handed to the
// main thread before they touch this state. Main thread.

#include <memory>
#include <optional>
#include <string>

#include "Platform/Rx/CompositeDisposable.h"
#include "Platform/Rx/Subject.h"
#include "Scripts/Match/Entities/MatchEntity.h"
#include "Scripts/Title/MatchMaking/OnlineSearchSettings.h"
#include "Scripts/Title/Room/RoomModel.h"
#include "Scripts/Title/Room/RoomRuleEntity.h"

namespace Whitmoor::Scripts::Match::Models {
class OnlineMatchModel;
}  // namespace Whitmoor::Scripts::Match::Models

namespace Whitmoor::Scripts::Title::Room {

class RoomViewModel {
public:
    static constexpr const char* RoomDoesNotExistTerm = "Title/RoomSearchingErrorRoomDoesNotExist";

    // Throws std::invalid_argument without a main-thread scheduler.
    explicit RoomViewModel(MatchMaking::OnlineSearchSettings settings);
    ~RoomViewModel();
    RoomViewModel(const RoomViewModel&) = delete;
    RoomViewModel& operator=(const RoomViewModel&) = delete;

    Platform::Rx::Subject<std::string> RoomId;
    Platform::Rx::Subject<Match::Entities::MatchEntity> SearchingMatch;
    Platform::Rx::Subject<Match::Entities::MatchEntity> EnabledMatch;
    Platform::Rx::Subject<std::string> ErrorMessage;

    void CreateRoom(const RoomRuleEntity& rule);
    void Join(const std::string& roomId);
    void StartListeningMatchForCreator(const std::string& matchId);
    void StartListeningMatchForJoiner(const std::string& matchId);
    void JoinAndStartMatch(const Match::Entities::MatchEntity& match, const std::string& myId);
    void Cancel();
    void StopListeningAll();

private:
    void OnCreatorSnapshot(const std::optional<Match::Entities::MatchEntity>& match);
    void OnJoinerSnapshot(const std::optional<Match::Entities::MatchEntity>& match);
    void Fail(const std::string& what, const std::exception_ptr& error);

    MatchMaking::OnlineSearchSettings _settings;
    bool _isCanceled = false;
    RoomModel _roomModel;
    std::unique_ptr<Match::Models::OnlineMatchModel> _matchModel;
    Platform::Rx::CompositeDisposable _subscriptions;
};

}  // namespace Whitmoor::Scripts::Title::Room
