#pragma once
// Runs the tutorial's script on screen: once the match controller says the match is the tutorial,
// shows each step's messages one after another at their places, waits for a tap between them,
// points the spotlight at what the player must press, asks the match model for the AI players'
// scripted moves and votes and the match controller for the forced skip, and starts the next step
// 1.2 s after one ends. Talks to the others only through the message bus. Main thread only.

#include <functional>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "Platform/Engine/Core/Rect.h"
#include "Platform/Engine/Scene/Node.h"
#include "Platform/Rx/CompositeDisposable.h"
#include "Platform/Rx/SerialDisposable.h"
#include "Scripts/Match/Tutorial/ITutorialTileObject.h"
#include "Scripts/Match/Tutorial/TutorialScenarioEntity.h"

namespace Whitmoor::Platform::Rx {
class IScheduler;
class MessageBroker;
}  // namespace Whitmoor::Platform::Rx

namespace Whitmoor::Scripts::Common::Util {
class AnimationQueue;
}  // namespace Whitmoor::Scripts::Common::Util

namespace Whitmoor::Scripts::Match::TutorialUI {

class TutorialMessageView;
class TutorialView;

class TutorialController : public Platform::Engine::Node {
public:
    static constexpr double TapThrottleSeconds = 1.0;
    static constexpr double NextScenarioDelaySeconds = 1.2;
    // The spotlight's tip this far above the tile's top point.
    static constexpr float SpotlightOffsetY = 24.0f;
    static constexpr const char* SelectTileTerm = "Whitmoor/TutorialSpotlightSelectTile";
    static constexpr const char* SelectSkipTerm = "Whitmoor/TutorialSpotlightSelectSkip";
    static constexpr const char* SelectVoteTerm = "Whitmoor/TutorialSpotlightSelectVote";
    // The one vote button left usable in the provisional-vote step.
    static constexpr const char* ProvisionalVoteTarget = "AI-Player1";

    // A tile's top point: the roofs of its houses stand about this high.
    static constexpr float TileTopHeight = 1.1f;
    // The spotlight hangs under the tile instead when its top would come closer than this to the
    // canvas's top edge (a back row seen from a low camera).
    static constexpr float CanvasHeight = 1080.0f;
    static constexpr float TopMargin = 12.0f;
    // Room between the confirm pop-up and the spotlight's tip beside it.
    static constexpr float PopUpGap = 12.0f;
    // The player views down the left edge end about here.
    static constexpr float LeftColumnRight = 450.0f;

    // Where the camera shows the point this high over a tile's centre, and a player's vote button,
    // on the canvas now.
    using TileScreenPoint =
        std::function<std::optional<glm::vec2>(const Tutorial::ITutorialTileObject&, float height)>;
    using VoteScreenPoint = std::function<std::optional<glm::vec2>(const std::string& playerId)>;
    // The confirm pop-up while it shows: its box and the centre of its confirm button.
    struct PopUpPlace {
        Platform::Engine::Rect PopUp;
        glm::vec2 Button{0.0f};
    };
    using PopUpScreenPlace = std::function<std::optional<PopUpPlace>()>;

    struct Settings {
        // The engine context's scheduler (the manual clock when headless) when null.
        Platform::Rx::IScheduler* MainThread = nullptr;
        // The process-wide bus when null.
        Platform::Rx::MessageBroker* Broker = nullptr;
        TileScreenPoint TilePoint;
        VoteScreenPoint VotePoint;
        PopUpScreenPlace ConfirmPlace;
    };

    TutorialController(TutorialView& view, Settings settings, std::string name = "TutorialController");
    ~TutorialController() override;

    bool IsActive() const { return _isActive; }
    // The step shown now, if any.
    const std::optional<Tutorial::TutorialScenarioEntity>& Scenario() const { return _scenario; }
    TutorialView& View() { return _view; }

    void SetScenario(int scenario);
    void EndScenario(int scenario);

protected:
    void Start() override;
    void Update(double deltaSeconds) override;
    void OnDestroy() override;

private:
    void Activate();
    void ShowMessage();
    void OnTap();
    void Next();
    void Last();
    void PrepareSpotlight(int scenario);
    void PlaceSpotlight();
    bool PlaceSpotlightBesidePopUp();
    TutorialMessageView& CurrentMessageView();

    TutorialView& _view;
    Settings _settings;
    Platform::Rx::IScheduler* _mainThread = nullptr;
    Platform::Rx::MessageBroker* _broker = nullptr;
    Scripts::Common::Util::AnimationQueue* _queue = nullptr;

    bool _isActive = false;
    std::optional<Tutorial::TutorialScenarioEntity> _scenario;
    // What the spotlight follows while it shows (the camera or the tile may move under it).
    Tutorial::ITutorialTileObject* _spotlightTile = nullptr;
    std::optional<std::string> _spotlightVote;
    std::optional<double> _lastTap;
    Platform::Rx::SerialDisposable _tapSubscription;
    Platform::Rx::CompositeDisposable _subscriptions;
    Platform::Rx::CompositeDisposable _timers;
};

}  // namespace Whitmoor::Scripts::Match::TutorialUI
