#pragma once
// The rank search on screen: on StartMatchMakingMessage it resets the searching view and asks for
// a ticket; once a match is found it gives the other players JoinTimeLimit seconds to join, gives
// the match up and queues again when they do not, and publishes PrepareOnlineMatchMessage when
// everyone has joined. The join timer runs on the scene's scheduler. Main thread.

#include <memory>
#include <optional>
#include <string>

#include "Platform/Engine/Scene/Node.h"
#include "Platform/Rx/SerialDisposable.h"
#include "Platform/Rx/Subject.h"
#include "Scripts/Common/Controller/StartMatchMakingMessage.h"
#include "Scripts/Title/MatchMaking/OnlineSearchSettings.h"

namespace Whitmoor::Scripts::Common::Util {
class CountDownTimer;
}  // namespace Whitmoor::Scripts::Common::Util

namespace Whitmoor::Scripts::Match::Entities {
class MatchEntity;
}  // namespace Whitmoor::Scripts::Match::Entities

namespace Whitmoor::Scripts::Title::MatchMaking {

class MatchmakingViewModel;
class MatchMakingSearchingView;

class MatchMakingController : public Platform::Engine::Node {
public:
    static constexpr float JoinTimeLimit = 15.0f;
    static constexpr int RankSeats = 6;

    explicit MatchMakingController(OnlineSearchControllerSettings settings,
                                   std::string name = "MatchMakingController");
    ~MatchMakingController() override;

    // A search with the given flag, without a message.
    void StartMatchmaking(bool isUseJackTicket);
    void Cancel();
    void ShowErrorPopUp(const std::string& message);

    MatchMakingSearchingView& SearchingView() { return *_searchingView; }
    MatchmakingViewModel& ViewModel() { return *_viewModel; }
    Scripts::Common::Util::CountDownTimer& JoinTimer() { return *_joinTimer; }

    // The message of each error pop-up as it is shown (a headless client ends on it).
    Platform::Rx::Subject<std::string> ErrorShown;
    // The player left the search (the cancel button, or "OK" on an error).
    Platform::Rx::Subject<bool> Canceled;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void ResetSearchingView();
    void StartJoinTimer();
    void ReplaceJoinTimer();
    void HandOver(const Match::Entities::MatchEntity& match);

    OnlineSearchControllerSettings _settings;
    std::optional<Scripts::Common::Controller::StartMatchMakingMessage> _message;
    std::string _myName;
    std::unique_ptr<MatchmakingViewModel> _viewModel;
    std::unique_ptr<Scripts::Common::Util::CountDownTimer> _joinTimer;
    Platform::Rx::SerialDisposable _joinTimeUp;
    MatchMakingSearchingView* _searchingView;
};

}  // namespace Whitmoor::Scripts::Title::MatchMaking
