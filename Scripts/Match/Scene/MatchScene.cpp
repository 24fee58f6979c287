// The heads-up views first: their headers name the shared Common namespace in a way that the
// match rules' own Common namespace, once declared, would capture.
#include "Scripts/Match/MatchFound/MatchFoundController.h"
#include "Scripts/Match/MatchFound/MatchFoundView.h"
#include "Scripts/Match/Result/MatchResultController.h"
#include "Scripts/Match/Result/MatchResultMessages.h"
#include "Scripts/Match/Result/MatchResultView.h"
#include "Scripts/Match/Result/UseJackTicketPopUpView.h"
#include "Scripts/Match/UI/MatchView.h"

#include "Scripts/Match/Scene/MatchScene.h"

#include <string>
#include <utility>

#include "Platform/Engine/Board/BoardView.h"
#include "Platform/Engine/Scene/Scene.h"
#include "Platform/Engine/Scene/SceneManager.h"
#include "Platform/Engine/UI/Canvas.h"
#include "Scripts/Match/Scene/MatchController.h"
#include "Scripts/Match/Scene/MatchMessages.h"
#include "Scripts/Match/TutorialUI/TutorialScreen.h"

namespace Whitmoor::Scripts::Match::Scene {

using namespace Platform::Engine;

namespace {

// Above the heads-up layer; under the tutorial, whose last message is tapped over the result.
constexpr int ResultSortOrder = 12;

}  // namespace

void MatchScene::Register(SceneManager& scenes, MatchSceneServices services) {
    scenes.Register(std::string(SceneName), [services = std::move(services)](Platform::Engine::Scene& scene) {
        Build(scene, services);
    });
}

MatchController& MatchScene::Build(Platform::Engine::Scene& scene, const MatchSceneServices& services) {
    // The board under everything, the heads-up layer over it, the match-found screen on top until
    // the board replaces it.
    auto& boardCanvas = scene.AddRoot<Canvas>("BoardCanvas", 0);
    auto& board = boardCanvas.AddChild<Platform::Engine::Board::BoardView>("Board");
    board.Stretch();
    auto& hudCanvas = scene.AddRoot<Canvas>("MatchCanvas", 10);
    auto& view = hudCanvas.AddChild<UI::MatchView>("MatchView");
    view.Stretch();
    view.SetActive(false);
    auto& foundCanvas = scene.AddRoot<Canvas>("MatchFoundCanvas", 20);
    auto& foundView = foundCanvas.AddChild<MatchFound::MatchFoundView>("MatchFoundView");
    foundView.Stretch();
    foundView.SetActive(false);
    foundCanvas.AddChild<MatchFound::MatchFoundController>(foundView, services.Broker, services.MainThread);
    // The result screens over the heads-up layer, hidden until the result; their controller
    // starts before the match controller, which tells it the match type first thing.
    auto& resultCanvas = scene.AddRoot<Canvas>("MatchResultCanvas", ResultSortOrder);
    auto& resultView = resultCanvas.AddChild<Result::MatchResultView>();
    resultView.SetActive(false);
    resultView.Cover(view);
    resultView.SetRoomAgainAvailable(services.CanReturnToRoom);
    auto& jackTicketPopUp = resultCanvas.AddChild<Result::UseJackTicketPopUpView>();
    jackTicketPopUp.SetActive(false);
    Result::MatchResultSettings resultSettings;
    resultSettings.Broker = services.Broker;
    resultSettings.MainThread = services.MainThread;
    resultSettings.ReplayFolder = services.ReplayFolder;
    resultSettings.Localize = services.Localize;
    resultSettings.Bind = Result::BindMatchResultMessages<MatchResultInitMessage, MatchResultMessage>;
    resultCanvas.AddChild<Result::MatchResultController>(resultView, jackTicketPopUp,
                                                         std::move(resultSettings));
    auto& controller = scene.AddRoot<MatchController>(services, board, view, std::string(ControllerName));
    // Hidden unless the match turns out to be the tutorial.
    TutorialUI::TutorialScreen::Build(scene, board, view, services.Localize, services.Broker,
                                      services.MainThread);
    return controller;
}

}  // namespace Whitmoor::Scripts::Match::Scene
