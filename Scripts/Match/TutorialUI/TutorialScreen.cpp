// The heads-up views first: their headers name the shared Common namespace in a way that the
// match rules' own Common namespace, once declared, would capture.
#include "Scripts/Match/UI/ConfirmView.h"
#include "Scripts/Match/UI/MatchView.h"
#include "Scripts/Match/UI/VoteView.h"

#include "Scripts/Match/TutorialUI/TutorialScreen.h"

#include <utility>
#include <vector>

#include "Platform/Engine/Board/BoardTile.h"
#include "Platform/Engine/Board/BoardView.h"
#include "Platform/Engine/Scene/Scene.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Canvas.h"
#include "Platform/Localization/TermTable.h"
#include "Scripts/Match/Objects/TileObject.h"
#include "Scripts/Match/Tutorial/TutorialScenarioManager.h"
#include "Scripts/Match/TutorialUI/TutorialController.h"
#include "Scripts/Match/TutorialUI/TutorialMessageView.h"
#include "Scripts/Match/TutorialUI/TutorialView.h"

namespace Whitmoor::Scripts::Match::TutorialUI {

// Hands the controller its lookups as callbacks, so a place is worked out when it is asked for and
// follows the camera and the layout. The callbacks hold references to `board`, `matchView`, its
// confirm view and the new tutorial view, so these must live as long as the callbacks can be
// called.
TutorialController& TutorialScreen::Build(Platform::Engine::Scene& scene,
                                          Platform::Engine::Board::BoardView& board, UI::MatchView& matchView,
                                          std::function<std::string(const std::string&)> localize,
                                          Platform::Rx::MessageBroker* broker,
                                          Platform::Rx::IScheduler* mainThread) {
    if (!localize) {
        localize = [](const std::string& key) {
            return Platform::Localization::TermTable::Instance().Get(key);
        };
    }
    // Set through the class and not on an object of this scene, so the function must not capture
    // anything that may be gone before the lookup is last used.
    Tutorial::TutorialScenarioManager::SetLocalize(std::move(localize));

    auto& canvas = scene.AddRoot<Platform::Engine::Canvas>("TutorialCanvas", SortOrder);
    auto& view = canvas.AddChild<TutorialView>("TutorialView");
    TutorialController::Settings settings;
    settings.MainThread = mainThread;
    settings.Broker = broker;
    settings.TilePoint = [&board](const Tutorial::ITutorialTileObject& tile,
                                  float height) -> std::optional<glm::vec2> {
        // Only a TileObject with a board tile has a place to point at; another kind of tile, or
        // one without a board, gives nullopt.
        const auto* object = dynamic_cast<const Objects::TileObject*>(&tile);
        if (object == nullptr || !object->Board()) {
            return std::nullopt;
        }
        // The height is added in world units before the projection, so its size on the canvas
        // depends on the camera.
        return board.WorldToCanvas(object->Board()->Position() + glm::vec3(0.0f, height, 0.0f));
    };
    settings.VotePoint = [&matchView](const std::string& playerId) -> std::optional<glm::vec2> {
        auto* vote = matchView.VoteViewOf(playerId);
        // The hierarchy is asked, not the view's own flag, because a vote view under a hidden
        // parent is not on screen either.
        if (vote == nullptr || !vote->IsActiveInHierarchy()) {
            return std::nullopt;
        }
        // Over the button and the row of votes it has received.
        return vote->VoteButton().WorldPointAt({0.5f, 1.0f}) + glm::vec2(0.0f, VoteMarkerGap);
    };
    auto& confirm = matchView.Confirm();
    settings.ConfirmPlace = [&confirm]() -> std::optional<TutorialController::PopUpPlace> {
        // The flag follows the calls to Show and Hide, not the fades: a place is given during the
        // fade-in, but none during the fade-out.
        if (!confirm.IsShowing()) {
            return std::nullopt;
        }
        return TutorialController::PopUpPlace{confirm.PopUp().Geometry().WorldBounds(),
                                              confirm.ConfirmButton().WorldCenter()};
    };
    // The pop-up opens clear of the message the player is reading.
    confirm.SetKeepClearOf([&view] {
        std::vector<Platform::Engine::Rect> shown;
        // Checked apart from the boxes, whose own flags can stay set while the whole layer is
        // hidden. The empty list then leaves the pop-up free to open anywhere on the canvas.
        if (view.IsActiveSelf()) {
            for (auto position : {Tutorial::MessagePositionType::Top, Tutorial::MessagePositionType::Middle,
                                  Tutorial::MessagePositionType::Bottom}) {
                if (auto& message = view.MessageView(position); message.IsActiveSelf()) {
                    shown.push_back(message.Geometry().WorldBounds());
                }
            }
        }
        return shown;
    });
    return canvas.AddChild<TutorialController>(view, std::move(settings));
}

}  // namespace Whitmoor::Scripts::Match::TutorialUI
