/*
 * Builds a dimmed screen with a panel of texts, a picture and three buttons, then reuses those
 * nodes for each message. SetTitleBodyActions swaps the content and the click handlers but leaves
 * visibility alone; Show and Hide set _shown and fade the whole canvas, so a caller normally fills
 * first and shows after. _shown follows the request, not the opacity: OnCancel and OnSubmit stop
 * pressing buttons as soon as Hide is called, while the fade-out is still running.
 */
#include "Scripts/Common/UI/PopUpCanvas.h"

#include <utility>

#include "Platform/Engine/App/EngineContext.h"
#include "Platform/Engine/Assets/SpriteLibrary.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/Text.h"
#include "Platform/Engine/UI/Tweens.h"
#include "Platform/Tween/TweenRunner.h"
#include "Scripts/Common/Shell/WhitmoorColors.h"

namespace Whitmoor::Scripts::Common::UI {

namespace Engine = Platform::Engine;
using Shell::WhitmoorColors;

namespace {

// Anchor and pivot both sit in the middle, so center is the offset from the middle of the parent
// to the middle of the node.
void Place(Engine::Node& node, glm::vec2 center, glm::vec2 size) {
    node.SetAnchor({0.5f, 0.5f});
    node.SetPivot({0.5f, 0.5f});
    node.SetPosition(center);
    node.SetSize(size);
}

}  // namespace

PopUpCanvas::PopUpCanvas(std::string name) : PersistentSingleton(std::move(name)) {
    Stretch();
    SetSortOrder(SortOrder);
    auto& dim = AddChild<Engine::Image>("Dim");
    dim.Stretch();
    dim.SetColor(Engine::Color{0.0f, 0.0f, 0.0f, 0.55f});
    auto& panel = AddChild<Engine::Image>("Panel");
    Place(panel, {0, 0}, {1120, 700});
    panel.SetColor(WhitmoorColors::MidnightBlue7());
    _panel = &panel;

    _title = &panel.AddChild<Engine::Text>("Title");
    Place(*_title, {0, 280}, {1000, 90});
    _title->SetFontSize(52.0f);
    _title->SetBold(true);
    _title->SetColor(WhitmoorColors::TwilightOrange5());
    _title->SetAlignment(Engine::HorizontalAlign::Center, Engine::VerticalAlign::Middle);

    _imageArea = &panel.AddChild<Engine::Node>("ImageArea");
    Place(*_imageArea, {0, 110}, {560, 240});
    _picture = &_imageArea->AddChild<Engine::Image>("Picture");
    _picture->Stretch();
    _picture->SetPreserveAspect(true);

    _body = &panel.AddChild<Engine::Text>("Body");
    Place(*_body, {0, -60}, {960, 240});
    _body->SetFontSize(36.0f);
    _body->SetColor(WhitmoorColors::MidnightBlue9());
    _body->SetAlignment(Engine::HorizontalAlign::Center, Engine::VerticalAlign::Middle);

    auto button = [&](const char* name, glm::vec2 center) {
        auto& b = panel.AddChild<ChildrenControllableButton>(name, " ");
        Place(b, center, {300, 96});
        b.Background().SetColor(WhitmoorColors::MidnightBlue5());
        b.Label()->SetFontSize(36.0f);
        b.Label()->SetColor(Engine::Color::White());
        return &b;
    };
    // Centres 370 apart and widths of 300 leave gaps of 70. The outer edges at 370 + 150 = 520
    // stay 40 inside the panel's half width of 560.
    _right = button("RightButton", {370, -270});
    _left1 = button("LeftButton1", {-370, -270});
    _left2 = button("LeftButton2", {0, -270});
    _left1->Background().SetColor(WhitmoorColors::TwilightOrange1());
    _left2->Background().SetColor(WhitmoorColors::TwilightOrange1());
}

void PopUpCanvas::Awake() {
    PersistentSingleton::Awake();
    // A duplicate skips the rest of the setup.
    if (IsDuplicate()) {
        return;
    }
    if (auto* context = Context(); context != nullptr && context->sprites != nullptr) {
        _panel->SetSprite(context->sprites->RoundedRect(36.0f));
        for (auto* b : {_right, _left1, _left2}) {
            b->Background().SetSprite(context->sprites->RoundedRect(24.0f));
        }
    }
    // Hidden until first shown.
    SetOpacity(0.0f);
    SetActive(false);
}

// Only adds a subscription, so the caller has to clear Clicked first or the earlier action would
// run as well. The handler is copied into the subscription, which lets the action be a temporary;
// an empty handler gives a button that does nothing.
void PopUpCanvas::Fill(ChildrenControllableButton& button, const PopUpAction& action) {
    button.Label()->SetText(action.Title());
    button.Clicked.Subscribe([handler = action.Action()] {
        if (handler) {
            handler();
        }
    });
}

void PopUpCanvas::SetTitleBodyActions(const std::string& title, const std::string& message,
                                      const PopUpAction& rightAction,
                                      const std::optional<PopUpAction>& leftAction1,
                                      const std::optional<PopUpAction>& leftAction2,
                                      const std::optional<Engine::Sprite>& picture) {
    // An empty sprite counts as no picture.
    if (picture && !picture->IsEmpty()) {
        _imageArea->SetActive(true);
        // A sprite of 300 by 150 gives 2; a height of zero gives 1 instead of a division by zero.
        _aspect = picture->size.y > 0.0f ? picture->size.x / picture->size.y : 1.0f;
        _picture->SetSprite(*picture);
    } else {
        _imageArea->SetActive(false);
    }
    // Clears all three, even buttons that stay hidden this time, so that no action of the previous
    // message survives.
    for (auto* b : {_right, _left1, _left2}) {
        b->Clicked.Clear();
    }
    _title->SetActive(!title.empty());
    _title->SetText(title);
    _body->SetActive(!message.empty());
    _body->SetText(message);
    // With a picture the text sits lower and smaller.
    _body->SetPosition({0.0f, _imageArea->IsActiveSelf() ? -120.0f : -20.0f});
    // With a picture the body spans -180 to -60, which is 50 below the picture area's lower edge
    // at 110 - 120 = -10. Without one it spans -170 to 130. Both stay above the buttons' upper
    // edge at -270 + 48 = -222. The area's own flag is read because the canvas may still be
    // inactive while it is filled.
    _body->SetSize({960.0f, _imageArea->IsActiveSelf() ? 120.0f : 300.0f});
    Fill(*_right, rightAction);
    _left1->SetActive(leftAction1.has_value());
    if (leftAction1) {
        Fill(*_left1, *leftAction1);
    }
    _left2->SetActive(leftAction2.has_value());
    if (leftAction2) {
        Fill(*_left2, *leftAction2);
    }
}

void PopUpCanvas::Fade(float to, bool deactivateAtEnd) {
    // Showing and hiding share this one slot, so a Show during a fade-out also drops the
    // switch-off queued at its end.
    if (_fade) {
        _fade->Kill();
    }
    auto* context = Context();
    _fade = Platform::Tween::Sequence::Create(context != nullptr ? *context->tweens
                                                                 : Platform::Tween::TweenRunner::Main());
    _fade->Append(Engine::Tweens::Fade(*this, to, FadeDuration));
    if (deactivateAtEnd) {
        std::weak_ptr<Node> self = Weak();
        _fade->AppendCallback([self] {
            if (auto alive = self.lock()) {
                alive->SetActive(false);
            }
        });
    }
    Own(_fade)->Play();
}

void PopUpCanvas::Show() {
    // Shown once fully opaque and hidden again, so that the fade starts from a laid-out pop-up
    // (this toolkit lays out as it draws, so there is nothing more to force).
    SetActive(true);
    SetOpacity(1.0f);
    // The fade thus starts from zero even when Show interrupts a Hide halfway.
    SetOpacity(0.0f);
    SetActive(false);
    SetActive(true);
    // Set before the fade begins, so Escape and Enter already work while the pop-up is still
    // appearing.
    _shown = true;
    Fade(1.0f, false);
}

void PopUpCanvas::Hide() {
    _shown = false;
    Fade(0.0f, true);
}

bool PopUpCanvas::OnCancel() {
    if (!_shown) {
        return false;
    }
    // Only the first left button counts as the cancel: with just leftAction2 given, _left1 is
    // inactive and Escape presses the right button.
    ChildrenControllableButton& button = _left1->IsActiveSelf() ? *_left1 : *_right;
    button.Submit();
    return true;
}

bool PopUpCanvas::OnSubmit() {
    if (!_shown) {
        return false;
    }
    _right->Submit();
    return true;
}

}  // namespace Whitmoor::Scripts::Common::UI
