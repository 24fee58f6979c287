#pragma once
// The tutorial's pointer at what to press: a bubble with a short text and an arrow whose tip sits
// on the given canvas point, the bubble above it, below it (where there is no room above) or to one
// side (beside a pop-up, whose button it must not hide), bobbing gently while shown. Lets presses
// through. Main thread only.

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

    // Where the arrow points from the bubble.
    enum class Pointing { Down, Up, Left, Right };

    explicit TutorialSpotlightView(std::string name = "TutorialSpotlightView");

    void SetText(const std::string& text);
    // The arrow's tip goes to the canvas point.
    void SetTarget(glm::vec2 canvasPoint, Pointing pointing = Pointing::Down);
    Pointing Direction() const { return _pointing; }
    bool IsFlipped() const { return _pointing == Pointing::Up; }
    // The bubble with its text, where it covers the screen.
    Platform::Engine::Node& Bubble() { return *_bubble; }
    glm::vec2 Target() const { return _target; }
    std::shared_ptr<Platform::Tween::Sequence> Show() override;
    std::shared_ptr<Platform::Tween::Sequence> Hide() override;

    Platform::Engine::Text& MessageText() { return *_messageText; }

protected:
    void Awake() override;

private:
    void StartBob();

    Platform::Engine::Node* _marker = nullptr;
    Platform::Engine::Text* _messageText = nullptr;
    Platform::Engine::Node* _arrow = nullptr;
    Platform::Engine::Node* _bubble = nullptr;
    std::shared_ptr<Platform::Tween::Sequence> _bob;
    Pointing _pointing = Pointing::Down;
    glm::vec2 _target{0.0f};
};

}  // namespace Whitmoor::Scripts::Match::TutorialUI
