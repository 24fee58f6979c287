/*
 * Builds the stamp chooser in two steps and animates it. The constructor creates the nodes and
 * forwards their presses as the view's own events; Initialize then fills in what needs the scene's
 * context or the number of stamps, namely sprites, rounded shapes and the list's size. After that
 * the show and hide methods slide two anchors independently, the list's and the open button's,
 * between an offset inside the right edge and one beyond it.
 */
#include "Scripts/Match/EmotionChat/EmotionRootView.h"

#include <utility>

#include "Platform/Engine/App/EngineContext.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/Text.h"
#include "Platform/Engine/UI/Tweens.h"
#include "Platform/Tween/TweenRunner.h"
#include "Scripts/Common/Shell/WhitmoorColors.h"
#include "Scripts/Match/EmotionChat/EmojiResourceManager.h"
#include "Scripts/Match/EmotionChat/EmotionsListView.h"
#include "Scripts/Match/UI/MatchUIStyle.h"

namespace Whitmoor::Scripts::Match::EmotionChat {

namespace Engine = Platform::Engine;
namespace Style = Match::UI::Style;
using Platform::Tween::Ease;
using Scripts::Common::Shell::WhitmoorColors;

namespace {
constexpr float HideButtonSize = 64.0f;
constexpr float Radius = 24.0f;

// Sliced drawing keeps the corners at their radius when the image is stretched to another size.
void Round(Engine::Node& owner, Engine::Image& image, float radius) {
    image.SetSprite(Style::Rounded(owner, radius));
    image.SetType(Engine::ImageType::Sliced);
}
}  // namespace

EmotionRootView::EmotionRootView(std::string name) : Node(std::move(name)) {
    Stretch();
    // The root is stretched over its whole parent, so it must let presses through to what lies
    // beneath.
    SetBlocksPointer(false);

    // The list hangs from the right edge, with its hide button on its top-left corner.
    _listAnchor = &AddChild<Engine::Node>("ListAnchor");
    _listAnchor->SetBlocksPointer(false);
    auto& panel = _listAnchor->AddChild<Engine::Image>("Panel");
    panel.Stretch();
    panel.SetColor(WhitmoorColors::MidnightBlue0Alpha70());
    _list = &_listAnchor->AddChild<EmotionsListView>();
    _list->Stretch();
    _list->SetBlocksPointer(false);
    _hideButton = &_listAnchor->AddChild<Engine::Button>("HideButton");
    Style::Place(*_hideButton, {0.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {HideButtonSize, HideButtonSize});
    _hideButton->Background().SetColor(WhitmoorColors::TwilightOrange3());
    auto& cross = _hideButton->AddChild<Engine::Text>("Label", "×");
    cross.Stretch();
    Style::Centered(cross, 44.0f, true);
    cross.SetColor(WhitmoorColors::MidnightBlue0());
    // Stays off until ShowList.
    _hideButton->SetActive(false);

    _openButtonAnchor = &AddChild<Engine::Node>("OpenButtonAnchor");
    // Starts at the hidden offset: with the right side 400 beyond the edge and a width of 110, the
    // left side is still 290 outside. Shown, the right side sits 20 inside the edge.
    Style::Place(*_openButtonAnchor, {1.0f, 0.5f}, {1.0f, 0.5f}, {_hidePosX, 0.0f},
                 {OpenButtonSize, OpenButtonSize});
    _openButtonAnchor->SetBlocksPointer(false);
    _openButton = &_openButtonAnchor->AddChild<Engine::Button>("OpenButton");
    _openButton->Stretch();
    _openButton->Background().SetColor(WhitmoorColors::TwilightOrange3());
    auto& icon = _openButton->AddChild<Engine::Image>("Icon");
    icon.Stretch({14, 14, 14, 14});
    icon.SetPreserveAspect(true);
    // The icon covers most of the button and would otherwise take the presses meant for it.
    icon.SetBlocksPointer(false);

    _openButton->Own(_openButton->Clicked.Subscribe([this] { OpenClicked.Invoke(); }));
    _hideButton->Own(_hideButton->Clicked.Subscribe([this] { HideClicked.Invoke(); }));
    _list->Own(_list->EmotionClicked.Subscribe([this](const int& number) { EmotionClicked.Invoke(number); }));
}

// Without a context or sprite library the sprite list stays empty: the view then has no stamp
// buttons and its open button no icon.
void EmotionRootView::Initialize() {
    auto* context = Context();
    std::vector<Engine::Sprite> sprites;
    if (context != nullptr && context->sprites != nullptr) {
        // The manager is a temporary and the getter returns a reference into it, so the sprites
        // must be copied within this statement; a reference kept here would dangle.
        sprites = EmojiResourceManager(*context->sprites).GetAllEmojiSprites();
    }
    _list->SetEmotions(sprites);
    const auto size = EmotionsListView::SizeFor(sprites.size());
    // Placed here and not in the constructor because the size depends on the number of stamps.
    Style::Place(*_listAnchor, {1.0f, 0.5f}, {1.0f, 0.5f}, {_hidePosX, 0.0f}, size);
    if (auto* panel = _listAnchor->FindAs<Engine::Image>("Panel")) {
        Round(*this, *panel, Radius);
    }
    // Half the side length, 32 of 64, turns the square button into a circle.
    Round(*this, _hideButton->Background(), HideButtonSize / 2.0f);
    Round(*this, _openButton->Background(), Radius);
    if (auto* icon = _openButton->FindAs<Engine::Image>("Icon"); icon != nullptr && !sprites.empty()) {
        icon->SetSprite(sprites.front());
    }
}

// Moves one anchor horizontally. The caller passes the handle belonging to that anchor, so a new
// slide replaces the earlier one of the same node and leaves the other node's slide running.
void EmotionRootView::Slide(Engine::Node& node, std::shared_ptr<Platform::Tween::Sequence>& running, float to,
                            float duration, bool expo) {
    // Two live sequences would both write the node's x position, for instance when the list is
    // hidden during its 0.5 s entrance.
    if (running && running->IsActive()) {
        running->Kill();
    }
    auto* context = Context();
    // Falls back to the main runner when the context offers none.
    running = Own(Platform::Tween::Sequence::Create(context != nullptr && context->tweens != nullptr
                                                        ? *context->tweens
                                                        : Platform::Tween::TweenRunner::Main()));
    // OutBack overshoots its target slightly before settling; OutExpo slows into it without
    // passing it.
    running->Append(Engine::Tweens::MoveX(node, to, duration)->SetEase(expo ? Ease::OutExpo : Ease::OutBack));
    running->Play();
}

void EmotionRootView::ShowList() {
    // The flag changes when the slide begins, so IsListShown tells the state being moved to, not
    // whether the movement has finished.
    _isListShown = true;
    Slide(*_listAnchor, _listSlide, _showPosX, ShowDuration, false);
    _hideButton->SetActive(true);
}

void EmotionRootView::HideList() {
    _isListShown = false;
    Slide(*_listAnchor, _listSlide, _hidePosX, HideDuration, true);
    // Switched off at once, so it can't be pressed again during the 0.3 s the list takes to leave.
    _hideButton->SetActive(false);
}

// Leaves the list alone; showing one part and hiding the other is up to the caller.
void EmotionRootView::ShowOpenButton() {
    Slide(*_openButtonAnchor, _openSlide, _showPosX, ShowDuration, false);
}

void EmotionRootView::HideOpenButton() {
    Slide(*_openButtonAnchor, _openSlide, _hidePosX, HideDuration, false);
}

}  // namespace Whitmoor::Scripts::Match::EmotionChat
