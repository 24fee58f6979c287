#include "Apps/whitmoor/MatchLauncher.h"

#include "Platform/Engine/App/Application.h"
#include "Platform/Engine/Scene/Scene.h"
#include "Platform/Engine/Scene/SceneManager.h"
#include "Platform/Localization/TermTable.h"
#include "Platform/Rx/CompositeDisposable.h"
#include "Platform/Rx/MainThreadScheduler.h"
#include "Platform/Rx/MessageBroker.h"
#include "Scripts/Match/Entities/MatchEntity.h"
#include "Scripts/Match/Scene/MatchController.h"
#include "Scripts/Match/Scene/MatchMessages.h"
#include "Scripts/Match/Scene/MatchScene.h"
#include "Scripts/Match/Scene/MatchSceneServices.h"

namespace Whitmoor::Apps::Client {

struct MatchLauncher::State {
    Platform::Engine::Application* App = nullptr;
    MatchLaunch Launch;
    ResultHandler OnResult;
    Platform::Rx::CompositeDisposable Subscriptions;
};

MatchLauncher::MatchLauncher(Platform::Engine::Application& app, MatchLaunch launch, ResultHandler onResult)
    : _state(std::make_unique<State>()) {
    _state->App = &app;
    _state->Launch = std::move(launch);
    _state->OnResult = std::move(onResult);

    Scripts::Match::Scene::MatchSceneServices services;
    services.MainThread = &app.Scheduler();
    services.Broker = &Platform::Rx::MessageBroker::Default();
    if (!_state->Launch.PlayerId.empty()) {
        services.MyId = _state->Launch.PlayerId;
        services.MyName = _state->Launch.PlayerName;
    }
    services.Localize = [](const std::string& key) {
        return Platform::Localization::TermTable::Instance().Get(key);
    };
    services.ReplayFolder = _state->Launch.DataFolder;
    services.Autoplay = _state->Launch.Autoplay;
    services.Seed = _state->Launch.Seed;
    // No room screen yet to go back to: a room result offers the title button only.
    services.CanReturnToRoom = false;
    Scripts::Match::Scene::MatchScene::Register(app.Scenes(), services);
    // Until the title screens exist, going back to the title (from the result, or leaving a match)
    // closes the client instead of covering it with a loading screen for good.
    const std::string title = Scripts::Match::Scene::MatchController::TitleSceneName;
    if (!app.Scenes().IsRegistered(title)) {
        auto* application = &app;
        app.Scenes().Register(title, [application](Platform::Engine::Scene&) { application->Quit(); });
    }

    // The result presentation has ended: what the result screens will take over.
    auto* state = _state.get();
    _state->Subscriptions.Add(services.Broker->Receive<Scripts::Match::Scene::MatchResultMessage>().Subscribe(
        [state](const Scripts::Match::Scene::MatchResultMessage& message) {
            if (state->OnResult) {
                state->OnResult(message.MatchEntity);
            }
        }));
}

MatchLauncher::~MatchLauncher() {
    _state->Subscriptions.Dispose();
}

void MatchLauncher::Start(const Scripts::Common::Controller::PrepareSoloMatchMessage& message) {
    Platform::Rx::MessageBroker::Default().Publish(message);
}

void MatchLauncher::Start(const Scripts::Common::Controller::PrepareReplayMatchMessage& message) {
    Platform::Rx::MessageBroker::Default().Publish(message);
}

void MatchLauncher::Start(const Scripts::Common::Controller::PrepareTutorialMatchMessage& message) {
    Platform::Rx::MessageBroker::Default().Publish(message);
}

}  // namespace Whitmoor::Apps::Client
