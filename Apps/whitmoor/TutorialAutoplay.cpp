/*
 * Each Update looks up the tutorial and match controllers by name in the current scene, picks at
 * most one point and hands it to the application's script as a tap. The choice follows a fixed
 * order: a message, then a shown confirm dialog, then the first highlighted tile, then a skip or
 * vote button. _lastPress moves only when a tap is really sent, so a frame that finds nothing to
 * press is followed by another try on the next.
 */
#include "Apps/whitmoor/TutorialAutoplay.h"

#include <limits>
#include <optional>

#include <glm/glm.hpp>

#include "Platform/Engine/App/Application.h"
#include "Platform/Engine/Scene/Scene.h"
#include "Platform/Engine/Scene/SceneManager.h"
#include "Platform/Engine/UI/Button.h"
#include "Scripts/Match/MatchViewModel.h"
#include "Scripts/Match/Objects/TileObject.h"
#include "Scripts/Match/Scene/MatchController.h"
#include "Scripts/Match/TutorialUI/TutorialController.h"
#include "Scripts/Match/TutorialUI/TutorialSpotlightView.h"
#include "Scripts/Match/TutorialUI/TutorialView.h"
#include "Scripts/Match/UI/ConfirmView.h"
#include "Scripts/Match/UI/MatchView.h"
#include "Scripts/Match/UI/VoteView.h"

namespace Whitmoor::Apps::Client {

namespace {

constexpr double PressInterval = 1.2;
// Anywhere will do for a message: its tap button covers the screen.
constexpr glm::vec2 MessageTapPoint{1060.0f, 560.0f};

bool Usable(Platform::Engine::Button& button) {
    return button.IsActiveInHierarchy() && button.Interactable();
}

}  // namespace

void TutorialAutoplay::Update() {
    auto* scene = _app.Scenes().Current();
    if (scene == nullptr) {
        return;
    }
    auto* tutorial = scene->FindAs<Scripts::Match::TutorialUI::TutorialController>("TutorialController");
    auto* controller = scene->FindAs<Scripts::Match::Scene::MatchController>("MatchController");
    const double now = _app.Context().time;
    if (tutorial == nullptr || controller == nullptr || now - _lastPress < PressInterval) {
        return;
    }
    std::optional<glm::vec2> press;
    auto& view = tutorial->View();
    auto& match = controller->View();
    auto& spotlight = view.SpotlightView();
    // A spotlight below full opacity does not count as pointing yet, so its target is not used to
    // choose a button.
    const bool pointing = spotlight.IsActiveSelf() && spotlight.Opacity() >= 1.0f;
    // This comes before the CanPlayerAct test because a message has to be tapped on even while the
    // player may not act.
    if (view.TapButton().IsActiveInHierarchy()) {
        press = MessageTapPoint;
    } else if (!controller->CanPlayerAct()) {
        return;
    } else if (match.Confirm().IsShowing()) {
        press = match.Confirm().ConfirmButton().WorldCenter();
    } else {
        for (const auto& tile : controller->TileObjects()) {
            if (tile->IsHighlighting()) {
                press = controller->TileCanvasPoint(*tile);
                break;
            }
        }
        if (!press) {
            // The button the spotlight points at, or in a vote without it the first usable one.
            float nearest = std::numeric_limits<float>::max();
            auto consider = [&](Platform::Engine::Button& button) {
                if (!Usable(button)) {
                    return;
                }
                const glm::vec2 centre = button.WorldCenter();
                // Without a spotlight every distance is 0, so the first usable button wins and a
                // second fails 0 < 0. With one, buttons 40 and 15 units from the target leave the
                // one at 15.
                const float distance = pointing ? glm::length(centre - spotlight.Target()) : 0.0f;
                if (distance < nearest) {
                    nearest = distance;
                    press = centre;
                }
            };
            // The skip button is a candidate only under the spotlight; otherwise the fallback
            // would press it ahead of the vote buttons.
            if (pointing) {
                consider(match.SkipButton());
            }
            if (auto* viewModel = controller->ViewModel()) {
                for (const auto& [id, player] : viewModel->GetLatestMatch().Players) {
                    if (auto* vote = match.VoteViewOf(id)) {
                        consider(vote->VoteButton());
                    }
                    if (!pointing && press) {
                        break;
                    }
                }
            }
        }
    }
    if (press) {
        _app.Script().Tap(*press);
        _lastPress = now;
    }
}

}  // namespace Whitmoor::Apps::Client
