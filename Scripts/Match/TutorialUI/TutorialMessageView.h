#pragma once
// One of the tutorial's three message boxes (top, middle, bottom of the screen): the explanation
// text and, while a tap moves on, the hint saying so. Lets every press through to what lies
// below, so the board stays usable while a message asks the player to act. Main thread only.

#include <string>

#include "Scripts/Common/UI/FadeBaseView.h"

namespace Whitmoor::Platform::Engine {
class Text;
}  // namespace Whitmoor::Platform::Engine

namespace Whitmoor::Scripts::Match::TutorialUI {

class TutorialMessageView : public Scripts::Common::UI::FadeBaseView {
public:
    static constexpr float Width = 1040.0f;
    static constexpr float Height = 210.0f;
    static constexpr const char* TapTerm = "Whitmoor/TutorialTapToContinue";

    explicit TutorialMessageView(std::string name = "TutorialMessageView");

    void SetText(const std::string& text);
    void SetTapTextVisible(bool isVisible);

    Platform::Engine::Text& MessageText() { return *_messageText; }
    Platform::Engine::Text& TapText() { return *_tapText; }

protected:
    void Awake() override;

private:
    Platform::Engine::Text* _messageText = nullptr;
    Platform::Engine::Text* _tapText = nullptr;
};

}  // namespace Whitmoor::Scripts::Match::TutorialUI
