#pragma once
// Starts match scenes: on each of the four preparation messages it shows the loading screen, loads
// "MatchScene" and, once it has loaded, hands the message's data to the scene's object named
// "MatchController" before that object starts. Lives across scenes (make it a root of the first
// scene); handles any number of matches one after another. Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "Platform/Engine/Scene/PersistentSingleton.h"
#include "Platform/Rx/CompositeDisposable.h"
#include "Platform/Rx/Disposable.h"
#include "Scripts/Common/Controller/PrepareMatchMessages.h"

namespace Whitmoor::Platform::Rx {
class IScheduler;
class MessageBroker;
}  // namespace Whitmoor::Platform::Rx

namespace Whitmoor::Scripts::Common::Controller {

class PrepareMatchController : public Platform::Engine::PersistentSingleton<PrepareMatchController> {
public:
    static constexpr const char* MatchSceneName = "MatchScene";
    static constexpr const char* MatchControllerName = "MatchController";
    static constexpr const char* LoadingCaption = "Loading ...";

    // The frame loop's main-thread scheduler (the manual clock headless), and the bus (the
    // process-wide one when null).
    explicit PrepareMatchController(Platform::Rx::IScheduler& mainThread,
                                    Platform::Rx::MessageBroker* broker = nullptr);

    void StartOnlineMatchScene(const PrepareOnlineMatchMessage& message);
    void StartSoloMatchScene(const PrepareSoloMatchMessage& message);
    void StartReplayMatchScene(const PrepareReplayMatchMessage& message);
    void StartTutorialMatchScene();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    using Pending = std::variant<PrepareOnlineMatchMessage, PrepareSoloMatchMessage,
                                 PrepareReplayMatchMessage, PrepareTutorialMatchMessage>;
    void StartMatchScene(Pending message);
    void OnSceneLoaded(const std::string& sceneName);

    Platform::Rx::MessageBroker* _broker;
    Platform::Rx::IScheduler* _mainThread;
    Platform::Rx::CompositeDisposable _subscriptions;
    Platform::Rx::Disposable _sceneLoaded;
    // Kept only until the scene asked for has loaded.
    std::optional<Pending> _pending;
};

}  // namespace Whitmoor::Scripts::Common::Controller
