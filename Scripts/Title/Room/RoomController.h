#pragma once
// A room on screen: creates one with a rule or joins one by number, shows the searching view with
// the room's number and its seats filling in, and publishes PrepareOnlineMatchMessage when the
// room's match is complete. The room-id entry and create views of the room tab come later; this is
// the way in they will call. Main thread.

#include <memory>
#include <string>

#include "Platform/Engine/Scene/Node.h"
#include "Platform/Rx/Subject.h"
#include "Scripts/Title/MatchMaking/OnlineSearchSettings.h"
#include "Scripts/Title/Room/RoomRuleEntity.h"

namespace Whitmoor::Scripts::Title::MatchMaking {
class MatchMakingSearchingView;
}  // namespace Whitmoor::Scripts::Title::MatchMaking

namespace Whitmoor::Scripts::Title::Room {

class RoomViewModel;

class RoomController : public Platform::Engine::Node {
public:
    explicit RoomController(MatchMaking::OnlineSearchControllerSettings settings,
                            std::string name = "RoomController");
    ~RoomController() override;

    void Create(const RoomRuleEntity& rule);
    void Join(const std::string& roomId);
    // The searching view's cancel: stops listening; the room stays.
    void Cancel();

    MatchMaking::MatchMakingSearchingView& SearchingView() { return *_searchingView; }
    RoomViewModel& ViewModel() { return *_viewModel; }

    // The message of each error pop-up as it is shown.
    Platform::Rx::Subject<std::string> ErrorShown;
    Platform::Rx::Subject<bool> Canceled;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    MatchMaking::OnlineSearchControllerSettings _settings;
    std::unique_ptr<RoomViewModel> _viewModel;
    MatchMaking::MatchMakingSearchingView* _searchingView;
};

}  // namespace Whitmoor::Scripts::Title::Room
