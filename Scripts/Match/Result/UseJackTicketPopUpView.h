#pragma once
// Asks whether the player wants to be Jack in the next rank match: two choices, and pressing the
// background around the panel closes it without a choice. Main thread only.

#include <string>

#include "Platform/Engine/Core/Event.h"
#include "Scripts/Common/UI/FadeBaseView.h"

namespace Whitmoor::Platform::Engine {
class Button;
class Image;
class Text;
}  // namespace Whitmoor::Platform::Engine

namespace Whitmoor::Scripts::Match::Result {

class UseJackTicketPopUpView : public Scripts::Common::UI::FadeBaseView {
public:
    explicit UseJackTicketPopUpView(std::string name = "UseJackTicketPopUpView");

    Platform::Engine::Button& UseButton() { return *_useButton; }
    Platform::Engine::Button& NotUseButton() { return *_notUseButton; }
    Platform::Engine::Button& BackgroundButton() { return *_backgroundButton; }
    bool IsShown() const { return _shown; }

    std::shared_ptr<Platform::Tween::Sequence> Show() override;
    std::shared_ptr<Platform::Tween::Sequence> Hide() override;

    Platform::Engine::Event<> UseClicked;
    Platform::Engine::Event<> NotUseClicked;
    Platform::Engine::Event<> BackgroundClicked;

protected:
    void Awake() override;

private:
    Platform::Engine::Button* _backgroundButton = nullptr;
    Platform::Engine::Image* _panel = nullptr;
    Platform::Engine::Text* _title = nullptr;
    Platform::Engine::Text* _body = nullptr;
    Platform::Engine::Button* _useButton = nullptr;
    Platform::Engine::Button* _notUseButton = nullptr;
    bool _shown = false;
};

}  // namespace Whitmoor::Scripts::Match::Result
