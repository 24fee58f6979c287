#pragma once
// The stamp chooser at the right edge of the match screen: an open button that slides in while
// the local player may send, and the stamp list with its hide button that slides in from beyond
// the edge when opened. The controller binds the presses. Main thread only.
#include <memory>
#include <string>

#include "Platform/Engine/Core/Event.h"
#include "Platform/Engine/Scene/Node.h"
#include "Platform/Tween/Sequence.h"

namespace Whitmoor::Platform::Engine {
class Button;
}  // namespace Whitmoor::Platform::Engine

namespace Whitmoor::Scripts::Match::EmotionChat {

class EmotionsListView;

class EmotionRootView : public Platform::Engine::Node {
public:
    static constexpr float ShowDuration = 0.5f;
    static constexpr float HideDuration = 0.3f;
    static constexpr float OpenButtonSize = 110.0f;

    explicit EmotionRootView(std::string name = "EmotionRootView");

    // One stamp button per stamp picture, in picture order. Needs the view attached to a scene.
    void Initialize();
    void ShowList();
    void HideList();
    void ShowOpenButton();
    void HideOpenButton();
    bool IsListShown() const { return _isListShown; }

    Platform::Engine::Button& OpenButton() { return *_openButton; }
    Platform::Engine::Button& HideButton() { return *_hideButton; }
    EmotionsListView& List() { return *_list; }
    // The list's and the open button's anchor holders, which slide.
    Platform::Engine::Node& ListAnchor() { return *_listAnchor; }
    Platform::Engine::Node& OpenButtonAnchor() { return *_openButtonAnchor; }

    Platform::Engine::Event<> OpenClicked;
    Platform::Engine::Event<> HideClicked;
    // The stamp number pressed.
    Platform::Engine::Event<int> EmotionClicked;

private:
    // Horizontal offsets from the right edge.
    static constexpr float _showPosX = -20.0f;
    static constexpr float _hidePosX = 400.0f;

    void Slide(Platform::Engine::Node& node, std::shared_ptr<Platform::Tween::Sequence>& running, float to,
               float duration, bool expo);

    Platform::Engine::Node* _listAnchor = nullptr;
    Platform::Engine::Node* _openButtonAnchor = nullptr;
    EmotionsListView* _list = nullptr;
    Platform::Engine::Button* _openButton = nullptr;
    Platform::Engine::Button* _hideButton = nullptr;
    std::shared_ptr<Platform::Tween::Sequence> _listSlide;
    std::shared_ptr<Platform::Tween::Sequence> _openSlide;
    bool _isListShown = false;
};

}  // namespace Whitmoor::Scripts::Match::EmotionChat
