#pragma once
// The tutorial's pointer at what to press: a bubble with a short text over an arrow whose tip sits
// on the given canvas point (or, flipped, under an arrow pointing up at it, where there is no room
// above), bobbing gently while shown. Lets presses through. Main thread only.

#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "Platform/Tween/Sequence.h"
#include "Scripts/Common/UI/FadeBaseView.h"

namespace Whitmoor::Platform::Engine {
class Text;
}  // namespace Whitmoor::Platform::Engine

namespace Whitmoor::Scripts::Match::TutorialUI {

class TutorialSpotlightView : public Scripts::Common::UI::FadeBaseView {
public:
    static constexpr float Width = 340.0f;
    static constexpr float Height = 130.0f;
    static constexpr float BobHeight = 14.0f;
    static constexpr float BobDuration = 0.6f;

    explicit TutorialSpotlightView(std::string name = "TutorialSpotlightView");

    void SetText(const std::string& text);
    // The arrow's tip goes to the canvas point.
    void SetTarget(glm::vec2 canvasPoint, bool flipped = false);
    bool IsFlipped() const { return _flipped; }
    glm::vec2 Target() const { return _target; }
    std::shared_ptr<Platform::Tween::Sequence> Show() override;
    std::shared_ptr<Platform::Tween::Sequence> Hide() override;

    Platform::Engine::Text& MessageText() { return *_messageText; }

protected:
    void Awake() override;

private:
    Platform::Engine::Node* _marker = nullptr;
    Platform::Engine::Text* _messageText = nullptr;
    Platform::Engine::Node* _arrow = nullptr;
    Platform::Engine::Node* _bubble = nullptr;
    std::shared_ptr<Platform::Tween::Sequence> _bob;
    bool _flipped = false;
    glm::vec2 _target{0.0f};
};

}  // namespace Whitmoor::Scripts::Match::TutorialUI
