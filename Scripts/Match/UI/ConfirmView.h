#pragma once
// The pop-up over a tapped tile that asks to confirm the move (by day) or the crime (by night):
// a confirm button, and a transparent full-screen background that cancels. Placed above the
// tapped point when the tile is in a front row, below it otherwise, kept inside the canvas and clear
// of the boxes a layer over the match screen (the tutorial's) asks it to leave free. Main thread
// only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "Platform/Engine/Core/Event.h"
#include "Platform/Engine/Core/Rect.h"
#include "Platform/Tween/Sequence.h"
#include "Scripts/Common/UI/FadeBaseView.h"

namespace Whitmoor::Platform::Engine {
class Button;
class Image;
class Text;
}  // namespace Whitmoor::Platform::Engine

namespace Whitmoor::Scripts::Match::UI {

class ConfirmView : public Scripts::Common::UI::FadeBaseView {
public:
    static constexpr float PopUpWidth = 440.0f;
    static constexpr float PopUpHeight = 200.0f;
    // Kept this far from the canvas edges.
    static constexpr float EdgeMargin = 16.0f;

    explicit ConfirmView(std::string name = "ConfirmView");

    // The question: placing the token (day) or committing the crime (night).
    void SetIsNight(bool isNight);
    // Puts the pop-up at a canvas point: rising above it (`above`, anchored at its bottom edge) or
    // hanging below it (anchored at its top edge); moved inside the canvas when it would leave it.
    // When the box would cover one of `KeepClearOf`'s rectangles it takes the other side of the
    // point, or failing that moves up or down out of the way.
    void SetPlacement(glm::vec2 canvasPoint, bool above);
    // Canvas rectangles that must stay visible, read at each placement; none when empty.
    void SetKeepClearOf(std::function<std::vector<Platform::Engine::Rect>()> rectangles) {
        _keepClearOf = std::move(rectangles);
    }
    // Shown means Show was called and Hide has not been since (true during the fade-in).
    bool IsShowing() const { return _showing; }
    std::shared_ptr<Platform::Tween::Sequence> Show() override;
    std::shared_ptr<Platform::Tween::Sequence> Hide() override;

    // The pop-up box itself (inside the full-screen background).
    Platform::Engine::Node& PopUp() { return *_popUp; }
    Platform::Engine::Button& ConfirmButton() { return *_confirmButton; }
    Platform::Engine::Text& MessageText() { return *_message; }

    Platform::Engine::Event<> ConfirmClicked;
    // The background was tapped.
    Platform::Engine::Event<> CancelClicked;

protected:
    void Awake() override;

private:
    Platform::Engine::Button* _background = nullptr;
    Platform::Engine::Node* _popUp = nullptr;
    Platform::Engine::Image* _arrow = nullptr;
    Platform::Engine::Text* _message = nullptr;
    Platform::Engine::Button* _confirmButton = nullptr;
    std::function<std::vector<Platform::Engine::Rect>()> _keepClearOf;
    bool _showing = false;
};

}  // namespace Whitmoor::Scripts::Match::UI
