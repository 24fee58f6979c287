#pragma once
// The one modal pop-up of the game: a title, a body, an optional picture kept at its aspect
// ratio, one right button and up to two left buttons, faded in and out as one group. Filling it
// replaces everything at once, even while it shows; a button runs its action only, so the pop-up
// stays until an action hides it. Escape presses the first left button when it shows (the
// cancel) and the right button otherwise (the close); Enter with no button focused presses the
// right one. Make it a root of the first scene.
// Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "Platform/Engine/Render/Sprite.h"
#include "Platform/Engine/Scene/PersistentSingleton.h"
#include "Platform/Engine/UI/PointerHandlers.h"
#include "Platform/Tween/Sequence.h"
#include "Scripts/Common/UI/ChildrenControllableButton.h"
#include "Scripts/Common/UI/PopUpAction.h"

namespace Whitmoor::Platform::Engine {
class Image;
class Text;
}  // namespace Whitmoor::Platform::Engine

namespace Whitmoor::Scripts::Common::UI {

class PopUpCanvas : public Platform::Engine::PersistentSingleton<PopUpCanvas>,
                    public Platform::Engine::ICancelHandler {
public:
    static constexpr float FadeDuration = 0.3f;
    static constexpr int SortOrder = 900;

    explicit PopUpCanvas(std::string name = "PopUpCanvas");

    // Empty texts are not shown; a picture shows the image area.
    void SetTitleBodyActions(const std::string& title, const std::string& message,
                             const PopUpAction& rightAction,
                             const std::optional<PopUpAction>& leftAction1 = std::nullopt,
                             const std::optional<PopUpAction>& leftAction2 = std::nullopt,
                             const std::optional<Platform::Engine::Sprite>& picture = std::nullopt);
    void Show();
    void Hide();
    bool IsShown() const { return _shown; }

    bool IsOpen() const override { return _shown; }
    bool OnCancel() override;
    bool OnSubmit() override;

    Platform::Engine::Text& TitleText() { return *_title; }
    Platform::Engine::Text& BodyText() { return *_body; }
    Platform::Engine::Node& ImageArea() { return *_imageArea; }
    Platform::Engine::Image& Picture() { return *_picture; }
    // Width over height of the image area's picture.
    float AspectRatio() const { return _aspect; }
    ChildrenControllableButton& RightButton() { return *_right; }
    ChildrenControllableButton& LeftButton1() { return *_left1; }
    ChildrenControllableButton& LeftButton2() { return *_left2; }

protected:
    void Awake() override;

private:
    static void Fill(ChildrenControllableButton& button, const PopUpAction& action);
    void Fade(float to, bool deactivateAtEnd);

    Platform::Engine::Image* _panel = nullptr;
    Platform::Engine::Text* _title = nullptr;
    Platform::Engine::Text* _body = nullptr;
    Platform::Engine::Node* _imageArea = nullptr;
    Platform::Engine::Image* _picture = nullptr;
    ChildrenControllableButton* _right = nullptr;
    ChildrenControllableButton* _left1 = nullptr;
    ChildrenControllableButton* _left2 = nullptr;
    std::shared_ptr<Platform::Tween::Sequence> _fade;
    float _aspect = 1.0f;
    bool _shown = false;
};

}  // namespace Whitmoor::Scripts::Common::UI
