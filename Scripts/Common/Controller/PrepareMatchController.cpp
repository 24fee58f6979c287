/*
 * Carries a match request across a scene load. The bus subscriptions and the public start methods
 * all meet in StartMatchScene, which stores the request in _pending, listens for the load and then
 * asks for the scene. OnSceneLoaded takes the request out again and calls the one setter of the
 * scene's controller that fits its type. Only _pending and _sceneLoaded link the two halves, so at
 * most one request waits at a time.
 */
#include "Scripts/Common/Controller/PrepareMatchController.h"

#include <type_traits>
#include <utility>

#include "Platform/Engine/App/EngineContext.h"
#include "Platform/Engine/Scene/SceneManager.h"
#include "Platform/Rx/MessageBroker.h"
#include "Scripts/Common/Controller/IMatchEssentialDataReceiver.h"
#include "Scripts/Common/UI/LoadingCanvas.h"
#include "Scripts/Common/WhitmoorException.h"

namespace Whitmoor::Scripts::Common::Controller {

PrepareMatchController::PrepareMatchController(Platform::Rx::IScheduler& mainThread,
                                               Platform::Rx::MessageBroker* broker)
    : PersistentSingleton("PrepareMatchController"),
      _broker(broker != nullptr ? broker : &Platform::Rx::MessageBroker::Default()),
      _mainThread(&mainThread) {}

void PrepareMatchController::Awake() {
    PersistentSingleton::Awake();
}

void PrepareMatchController::Start() {
    // Without this return a duplicate would subscribe as well, and one message would be handled
    // twice.
    if (IsDuplicate()) {
        return;
    }
    // Messages may be published from any thread; ObserveOn moves the handling to the main thread,
    // where scenes are loaded.
    _subscriptions.Add(
        _broker->Receive<PrepareOnlineMatchMessage>()
            .ObserveOn(*_mainThread)
            .Subscribe([this](const PrepareOnlineMatchMessage& message) { StartOnlineMatchScene(message); }));
    _subscriptions.Add(
        _broker->Receive<PrepareSoloMatchMessage>()
            .ObserveOn(*_mainThread)
            .Subscribe([this](const PrepareSoloMatchMessage& message) { StartSoloMatchScene(message); }));
    _subscriptions.Add(
        _broker->Receive<PrepareReplayMatchMessage>()
            .ObserveOn(*_mainThread)
            .Subscribe([this](const PrepareReplayMatchMessage& message) { StartReplayMatchScene(message); }));
    _subscriptions.Add(
        _broker->Receive<PrepareTutorialMatchMessage>()
            .ObserveOn(*_mainThread)
            .Subscribe([this](const PrepareTutorialMatchMessage&) { StartTutorialMatchScene(); }));
}

// The callbacks capture this, so the bus and scene subscriptions both have to end with the object.
void PrepareMatchController::OnDestroy() {
    _subscriptions.Dispose();
    _sceneLoaded.Dispose();
}

void PrepareMatchController::StartOnlineMatchScene(const PrepareOnlineMatchMessage& message) {
    StartMatchScene(message);
}

void PrepareMatchController::StartSoloMatchScene(const PrepareSoloMatchMessage& message) {
    StartMatchScene(message);
}

void PrepareMatchController::StartReplayMatchScene(const PrepareReplayMatchMessage& message) {
    StartMatchScene(message);
}

void PrepareMatchController::StartTutorialMatchScene() {
    StartMatchScene(PrepareTutorialMatchMessage{});
}

void PrepareMatchController::StartMatchScene(Pending message) {
    auto* scenes = Context() != nullptr ? Context()->scenes : nullptr;
    // Checked before any state changes, so a failed call leaves an earlier waiting request as it
    // was.
    if (scenes == nullptr) {
        throw WhitmoorException("PrepareMatchController needs a scene manager");
    }
    // A second request before the first scene has loaded replaces it, as the scene load does.
    _pending = std::move(message);
    // Dropping the old listener keeps a single one after repeated requests. The new one is in
    // place before LoadScene runs, so the load is heard however soon it finishes.
    _sceneLoaded.Dispose();
    _sceneLoaded = scenes->SceneLoaded.Subscribe([this](const std::string& name) { OnSceneLoaded(name); });
    if (auto* loading = UI::LoadingCanvas::Instance()) {
        loading->Show(LoadingCaption);
    }
    scenes->LoadScene(MatchSceneName);
}

void PrepareMatchController::OnSceneLoaded(const std::string& sceneName) {
    // Loads of other scenes leave the request waiting.
    if (sceneName != MatchSceneName || !_pending) {
        return;
    }
    // Emptied before the hand-over, so an exception below leaves no old request behind for the
    // next load.
    Pending message = std::move(*_pending);
    _pending.reset();
    _sceneLoaded.Dispose();

    // The cast gives null both for a null result of Find and for an object that does not implement
    // the interface, so one test covers both.
    auto* receiver = dynamic_cast<IMatchEssentialDataReceiver*>(Context()->scenes->Find(MatchControllerName));
    if (receiver == nullptr) {
        throw WhitmoorException("MatchScene has no MatchController");
    }
    // The last branch takes whatever type has no branch of its own, which is now just the tutorial
    // message; a type added to Pending needs its own branch before it.
    std::visit(
        [receiver](const auto& data) {
            using T = std::decay_t<decltype(data)>;
            if constexpr (std::is_same_v<T, PrepareOnlineMatchMessage>) {
                receiver->SetOnlineMatchEssentialData(data.MatchType, data.NumPlayer, data.MatchId,
                                                      data.IsReturned, data.ShowEmoji);
            } else if constexpr (std::is_same_v<T, PrepareSoloMatchMessage>) {
                receiver->SetSoloMatchEssentialData(data.NumPlayers, data.Difficulty, data.MapType);
            } else if constexpr (std::is_same_v<T, PrepareReplayMatchMessage>) {
                receiver->SetReplayMatchEssentialData(data.MatchId, data.NumTotalSteps);
            } else {
                receiver->SetTutorialData();
            }
        },
        message);
}

}  // namespace Whitmoor::Scripts::Common::Controller
