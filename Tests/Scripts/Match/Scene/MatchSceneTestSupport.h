#pragma once
// A headless client with the match scene registered: loads it with a match's essential data the
// way the preparation controller does, runs its frames on the manual clock, and plays the local
// seat through the same taps a player makes (tiles where the camera shows them, then the pop-up's
// confirm button; vote buttons where they stand). Draws only the frames it saves.

// The views first: their headers name the shared Common namespace in a way that the match rules'
// own Common namespace, once declared, would capture.
#include "Scripts/Match/UI/ConfirmView.h"
#include "Scripts/Match/UI/MatchView.h"
#include "Scripts/Match/UI/VoteView.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Engine/App/Application.h"
#include "Platform/Engine/Scene/SceneManager.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Rx/ManualClock.h"
#include "Platform/Rx/MessageBroker.h"
#include "Scripts/Match/MatchViewModel.h"
#include "Scripts/Match/Objects/DetectiveTokenObject.h"
#include "Scripts/Match/Objects/TileObject.h"
#include "Scripts/Match/Scene/MatchController.h"
#include "Scripts/Match/Scene/MatchMessages.h"
#include "Scripts/Match/Scene/MatchScene.h"
#include "Tests/Platform/Engine/HeadlessApp.h"

namespace Whitmoor::Tests::MatchSceneTesting {

using Scripts::Match::Entities::MatchEntity;
using Scripts::Match::Scene::MatchController;
using MatchType = Scripts::Common::Constants::MatchType;

// Where the pictures of the key moments go, for people to look at.
inline std::filesystem::path ShotFolder() {
    const char* set = std::getenv("WHITMOOR_TEST_OUTPUT");
    auto folder = set != nullptr && *set != '\0' ? std::filesystem::path(set)
                                                 : std::filesystem::current_path() / "match-scene-shots";
    std::filesystem::create_directories(folder);
    return folder;
}

class MatchSceneClient {
public:
    static constexpr double FrameSeconds = 0.05;

    // localize: the texts the scene shows for its terms; none shows the terms themselves.
    explicit MatchSceneClient(std::filesystem::path replayFolder = {}, bool autoplay = false,
                              std::string myId = "me",
                              std::function<std::string(const std::string&)> localize = {}) {
        Platform::Engine::AppOptions options;
        options.headless = true;
        options.width = 1280;
        options.height = 720;
        options.audio = false;
        options.preferencesFolder = _folder.Path() / "preferences";
        _app = std::make_unique<Platform::Engine::Application>(options);
        _app->SetDrawFrames(false);
        Scripts::Match::Scene::MatchSceneServices services;
        services.Broker = &_broker;
        services.MyId = myId;
        services.MyName = "Me";
        services.Autoplay = autoplay;
        services.Localize = std::move(localize);
        services.ReplayFolder = replayFolder.empty() ? _folder.Path() : replayFolder;
        Scripts::Match::Scene::MatchScene::Register(_app->Scenes(), services);
        _loaded = _app->Scenes().SceneLoaded.Subscribe([this](const std::string& name) {
            if (name != Scripts::Match::Scene::MatchScene::SceneName) {
                return;
            }
            controller = _app->Scenes().Current()->FindAs<MatchController>("MatchController");
            ASSERT_NE(controller, nullptr) << "the scene has its controller under its name";
            _setData(*controller);
        });
        _results = _broker.Receive<Scripts::Match::Scene::MatchResultMessage>().Subscribe(
            [this](const Scripts::Match::Scene::MatchResultMessage& m) { results.push_back(m); });
    }
    ~MatchSceneClient() {
        _loaded.Dispose();
        _results.Dispose();
    }

    Platform::Engine::Application& App() { return *_app; }
    Platform::Rx::MessageBroker& Broker() { return _broker; }
    double Now() { return _app->HeadlessClock()->NowSeconds(); }

    // Loads the scene and runs until its first record has been presented to the controller.
    void Load(std::function<void(MatchController&)> setData) {
        _setData = std::move(setData);
        controller = nullptr;
        _app->Scenes().LoadScene(std::string(Scripts::Match::Scene::MatchScene::SceneName));
        _app->Step(FrameSeconds);
        _app->Step(FrameSeconds);
        ASSERT_NE(controller, nullptr);
        ASSERT_NE(controller->ViewModel(), nullptr);
    }

    Scripts::Match::MatchViewModel& ViewModel() { return *controller->ViewModel(); }
    const MatchEntity& Latest() { return ViewModel().GetLatestMatch(); }
    std::string MyIdentity() { return Latest().Players.at(ViewModel().GetMyId()).Identity; }

    void Run(double seconds) {
        const double end = Now() + seconds - 1e-9;
        while (Now() < end) {
            _app->Step(FrameSeconds);
        }
    }
    // Runs until the condition holds; false when it did not within the time.
    bool RunUntil(const std::function<bool()>& done, double maxSeconds) {
        const double end = Now() + maxSeconds;
        while (!done()) {
            if (Now() >= end) {
                return false;
            }
            _app->Step(FrameSeconds);
        }
        return true;
    }

    void Tap(glm::vec2 canvasPoint) {
        _app->Script().Tap(canvasPoint);
        _app->Step(FrameSeconds);
    }

    Scripts::Match::Objects::TileObject* TileAt(const Scripts::Match::Entities::PositionEntity& position) {
        for (const auto& tile : controller->TileObjects()) {
            if (tile->GetTileEntity().Position.IsSamePosition(position)) {
                return tile.get();
            }
        }
        return nullptr;
    }

    // Taps the tile where the camera shows it; true when the confirm pop-up opened for it.
    bool TapTile(const Scripts::Match::Entities::TileEntity& tile) {
        auto* object = TileAt(tile.Position);
        if (object == nullptr) {
            return false;
        }
        const auto point = controller->TileCanvasPoint(*object);
        if (!point) {
            return false;
        }
        Tap(*point);
        const bool opened = controller->View().Confirm().IsShowing() && controller->SelectedTile() == object;
        // The pop-up takes taps once it has faded in.
        Run(0.4);
        return opened;
    }
    glm::vec2 ConfirmPoint() { return controller->View().Confirm().ConfirmButton().WorldCenter(); }
    glm::vec2 VotePoint(const std::string& playerId) {
        return controller->View().VoteViewOf(playerId)->VoteButton().WorldCenter();
    }

    // Of the tiles given, the one the camera shows nearest the middle of the screen (clear of the
    // player views down the left edge).
    Scripts::Match::Entities::TileEntity CentralTile(
        const std::vector<Scripts::Match::Entities::TileEntity>& tiles) {
        Scripts::Match::Entities::TileEntity best = tiles.front();
        float bestDistance = 1e9f;
        for (const auto& tile : tiles) {
            auto* object = TileAt(tile.Position);
            const auto point = object != nullptr ? controller->TileCanvasPoint(*object) : std::nullopt;
            if (!point) {
                continue;
            }
            const float distance = glm::length(*point - glm::vec2(1060.0f, 560.0f));
            if (distance < bestDistance) {
                bestDistance = distance;
                best = tile;
            }
        }
        return best;
    }

    void Shot(const std::string& name) {
        const auto path = ShotFolder() / (name + ".png");
        EXPECT_TRUE(_app->SaveScreenshot(path)) << path;
    }

    MatchController* controller = nullptr;
    std::vector<Scripts::Match::Scene::MatchResultMessage> results;

private:
    Platform::Engine::Testing::TempFolder _folder;
    std::unique_ptr<Platform::Engine::Application> _app;
    Platform::Rx::MessageBroker _broker;
    std::function<void(MatchController&)> _setData;
    Platform::Rx::Disposable _loaded;
    Platform::Rx::Disposable _results;
};

}  // namespace Whitmoor::Tests::MatchSceneTesting
