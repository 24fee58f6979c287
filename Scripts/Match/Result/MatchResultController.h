#pragma once
// The result flow of the match scene: told the match type when the scene starts and the ended
// record once the identities are revealed, it counts a win for the review prompt, saves ended
// online matches to the replay file (never a solo or tutorial match, never a replay again),
// queues the result screen, and handles its buttons: back to the title, play again (the room,
// or a new rank search after the play-as-Jack choice) and share. Leaving asks for a review
// instead when one is due. Main thread only.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Engine/Core/Event.h"
#include "Platform/Engine/Render/SurfacePtr.h"
#include "Platform/Engine/Scene/Node.h"
#include "Platform/Rx/CompositeDisposable.h"
#include "Platform/Rx/Disposable.h"
#include "Scripts/Common/Constants.h"
#include "Scripts/Common/StoreReview/StoreReviewManager.h"
#include "Scripts/Common/UI/NavigationGraph.h"
#include "Scripts/Match/Entities/MatchEntity.h"

namespace Whitmoor::Platform::Rx {
class IScheduler;
class MessageBroker;
}  // namespace Whitmoor::Platform::Rx

namespace Whitmoor::Platform::Services {
class IPictureSharer;
class IStoreReviewService;
class IUrlOpener;
}  // namespace Whitmoor::Platform::Services

namespace Whitmoor::Scripts::Common::Shell {
class UserPreferences;
}  // namespace Whitmoor::Scripts::Common::Shell

namespace Whitmoor::Scripts::Common::Util {
class AnimationQueue;
}  // namespace Whitmoor::Scripts::Common::Util

namespace Whitmoor::Scripts::Match::Result {

class MatchResultView;
class MatchResultViewModel;
class UseJackTicketPopUpView;
class MatchResultController;

struct MatchResultSettings {
    // The process-wide ones when null (the scheduler: the frame loop's).
    Platform::Rx::MessageBroker* Broker = nullptr;
    Platform::Rx::IScheduler* MainThread = nullptr;
    Scripts::Common::Util::AnimationQueue* Queue = nullptr;
    Scripts::Common::Shell::UserPreferences* Preferences = nullptr;
    // Where the replay file lives.
    std::filesystem::path ReplayFolder;
    // Term lookup; the current language's table when empty.
    std::function<std::string(const std::string&)> Localize;
    // The desktop's: the project's page in the browser, the pictures folder. They must outlive the
    // controller.
    Platform::Services::IStoreReviewService* StoreReview = nullptr;
    Platform::Services::IPictureSharer* Sharer = nullptr;
    // The whole screen as it is now; by default the current scene drawn once more and read back.
    std::function<Platform::Engine::SurfacePtr()> CaptureScreen;
    // Subscribes the controller to the match scene's two result messages (see
    // MatchResultMessages.h); nothing is heard without it.
    std::function<Platform::Rx::Disposable(MatchResultController&, Platform::Rx::MessageBroker&,
                                           Platform::Rx::IScheduler&)>
        Bind;
};

class MatchResultController : public Platform::Engine::Node {
public:
    using MatchType = Scripts::Common::Constants::MatchType;

    static constexpr const char* TitleSceneName = "TitleScene";
    static constexpr double ShareDelaySeconds = 0.3;
    static constexpr const char* ShareTextTerm = "Whitmoor/MatchResultShareText";
    static constexpr const char* SavedTerm = "Whitmoor/MatchResultShareSaved";
    static constexpr const char* ShareFailedTerm = "Whitmoor/MatchResultShareFailed";

    MatchResultController(MatchResultView& view, UseJackTicketPopUpView& jackTicketPopUp,
                          MatchResultSettings settings, std::string name = "MatchResultController");
    ~MatchResultController() override;

    // The scene has started: the type of its match. Only the first counts; it binds the buttons.
    void OnMatchResultInit(MatchType matchType);
    // The ended record (after OnMatchResultInit; only the first counts).
    void OnMatchResult(bool isReplay, const Entities::MatchEntity& match, const std::string& myId);

    // The buttons' actions.
    void OnTitleButton();
    void OnAgainButton();
    void OnShareButton();
    void OnJackTicketChoice(bool useJackTicket);

    // Views the navigation events switch; every event sent is also raised on NavigationSent.
    Scripts::Common::UI::NavigationGraph& Navigation() { return _navigation; }
    Platform::Engine::Event<std::string> NavigationSent;
    // The picture was shared (or failed to be): the result.
    Platform::Engine::Event<bool> Shared;

    Scripts::Common::StoreReview::StoreReviewManager& StoreReview() { return *_storeReviewManager; }
    bool HasResult() const { return _hasResult; }
    std::optional<MatchType> GetMatchType() const { return _matchType; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    bool ShowStoreReviewIfDue();
    void Send(std::string_view eventName);
    Platform::Engine::SurfacePtr CaptureScreen();
    std::string Localize(const std::string& key) const;

    MatchResultView& _view;
    UseJackTicketPopUpView& _jackTicketPopUp;
    MatchResultSettings _settings;
    std::unique_ptr<Scripts::Common::StoreReview::StoreReviewManager> _storeReviewManager;
    std::unique_ptr<MatchResultViewModel> _viewModel;
    std::unique_ptr<Platform::Services::IUrlOpener> _ownOpener;
    std::unique_ptr<Platform::Services::IStoreReviewService> _ownStoreReview;
    std::unique_ptr<Platform::Services::IPictureSharer> _ownSharer;
    Scripts::Common::UI::NavigationGraph _navigation;
    Platform::Rx::CompositeDisposable _subscriptions;
    std::optional<MatchType> _matchType;
    bool _hasResult = false;
    std::string _myId;
    bool _sharing = false;
};

}  // namespace Whitmoor::Scripts::Match::Result
