#pragma once
// The tutorial's layer over the match screen: the three message boxes (top, middle, bottom), a
// full-screen tap button that moves a message on (and, while it shows, keeps presses off the board
// and the buttons below), and the spotlight. Hidden until a tutorial starts. Main thread only.

#include <string>

#include <glm/glm.hpp>

#include "Platform/Engine/Scene/Node.h"
#include "Scripts/Match/Tutorial/MessagePositionType.h"

namespace Whitmoor::Platform::Engine {
class Button;
}  // namespace Whitmoor::Platform::Engine

namespace Whitmoor::Scripts::Match::TutorialUI {

class TutorialMessageView;
class TutorialSpotlightView;

class TutorialView : public Platform::Engine::Node {
public:
    // Centre of the message boxes: right of the player views down the left edge.
    static constexpr float MessageCenterX = 1060.0f;
    static constexpr float TopMessageY = 850.0f;
    // Over the board's back rows, clear of the crime scenes in its middle, and on the result
    // screen between its title and the rows of players.
    static constexpr float MiddleMessageY = 650.0f;
    // Its lower edge clear over the night's skip button (up to 168), which shows in the crime steps.
    static constexpr float BottomMessageY = 295.0f;
    // Just over the night's skip button (bottom right of the match screen).
    static constexpr glm::vec2 SkipCrimeSpotlightPosition{1680.0f, 182.0f};

    explicit TutorialView(std::string name = "TutorialView");

    TutorialMessageView& TopMessageView() { return *_topMessageView; }
    TutorialMessageView& MiddleMessageView() { return *_middleMessageView; }
    TutorialMessageView& BottomMessageView() { return *_bottomMessageView; }
    // Throws WhitmoorException "Invalid MessagePositionType: {0}" outside the enumeration.
    TutorialMessageView& MessageView(Tutorial::MessagePositionType position);
    Platform::Engine::Button& TapButton() { return *_tapButton; }
    TutorialSpotlightView& SpotlightView() { return *_spotlightView; }
    glm::vec2 SkipCrimeSpotlightPoint() const { return SkipCrimeSpotlightPosition; }

private:
    Platform::Engine::Button* _tapButton = nullptr;
    TutorialMessageView* _topMessageView = nullptr;
    TutorialMessageView* _middleMessageView = nullptr;
    TutorialMessageView* _bottomMessageView = nullptr;
    TutorialSpotlightView* _spotlightView = nullptr;
};

}  // namespace Whitmoor::Scripts::Match::TutorialUI
