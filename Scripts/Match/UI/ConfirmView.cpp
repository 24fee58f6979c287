/*
 * Lays a question box over a full-screen cancel button and passes presses on either button on as
 * its own events; it does not hide itself, so that is up to the subscribers. SetPlacement works
 * out the box's corner from the tapped point, the canvas bounds and the rectangles to keep clear,
 * then turns the pointer to the side where the point ended up. This happens only on that call, so
 * an open box does not move when the rectangles change later.
 */
#include "Scripts/Match/UI/ConfirmView.h"

#include <algorithm>
#include <utility>

#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/Text.h"
#include "Scripts/Common/Shell/WhitmoorColors.h"
#include "Scripts/Match/UI/FittedText.h"
#include "Scripts/Match/UI/MatchUIStyle.h"

namespace Whitmoor::Scripts::Match::UI {

namespace Engine = Platform::Engine;
using Common::Shell::WhitmoorColors;

namespace {
// Placement assumes a canvas of this size with its origin at the lower left and y pointing up.
constexpr float CanvasWidth = 1920.0f;
constexpr float CanvasHeight = 1080.0f;
// Room between the tapped point and the pop-up, where its pointer sits.
constexpr float PointerGap = 22.0f;
constexpr float PointerSize = 30.0f;
}  // namespace

ConfirmView::ConfirmView(std::string name) : FadeBaseView(std::move(name)) {
    Stretch();
    // A tap anywhere off the pop-up cancels.
    _background = &AddChild<Engine::Button>("CancelBackground");
    _background->Stretch();
    _background->Background().SetColor(Engine::Color::Clear());
    // The button holds the subscription to its own event, and the handler uses this view, so the
    // button must not outlive the view.
    _background->Own(_background->Clicked.Subscribe([this] { CancelClicked.Invoke(); }));

    _popUp = &AddChild<Engine::Node>("PopUp");
    _popUp->SetAnchor({0.0f, 0.0f});
    _popUp->SetSize({PopUpWidth, PopUpHeight});
    // Added before the border and panel, so they cover its inner half and only the corner beyond
    // the box's edge shows.
    _arrow = &_popUp->AddChild<Engine::Image>("Pointer");
    _arrow->SetSize({PointerSize, PointerSize});
    _arrow->SetRotationZ(45.0f);
    _arrow->SetColor(WhitmoorColors::TwilightOrange3());
    auto& border = _popUp->AddChild<Engine::Image>("Border");
    border.Stretch();
    border.SetColor(WhitmoorColors::TwilightOrange3());
    auto& panel = _popUp->AddChild<Engine::Image>("Panel");
    panel.Stretch({4, 4, 4, 4});
    panel.SetColor(WhitmoorColors::MidnightBlue7());

    _message = &_popUp->AddChild<FittedText>("Message", 34.0f, 18.0f);
    Style::Place(*_message, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -18.0f}, {PopUpWidth - 40.0f, 70.0f});
    Style::Centered(*_message, 34.0f, true);
    _message->SetWrap(false);
    _message->SetColor(WhitmoorColors::MidnightBlue9());

    _confirmButton = &_popUp->AddChild<Engine::Button>("ConfirmButton", " ");
    Style::Place(*_confirmButton, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 22.0f}, {260.0f, 82.0f});
    _confirmButton->Background().SetColor(WhitmoorColors::TwilightOrange3());
    if (auto* label = _confirmButton->Label()) {
        label->SetFontSize(36.0f);
        label->SetBold(true);
        label->SetColor(WhitmoorColors::MidnightBlue0());
    }
    _confirmButton->Own(_confirmButton->Clicked.Subscribe([this] { ConfirmClicked.Invoke(); }));
    // Fills in the question for the day. It uses both the message and the confirm button, so it
    // must come after they are made.
    SetIsNight(false);
}

void ConfirmView::Awake() {
    if (auto* border = _popUp->FindAs<Engine::Image>("Border")) {
        border->SetSprite(Style::Rounded(*this, 26.0f));
        border->SetType(Engine::ImageType::Sliced);
    }
    if (auto* panel = _popUp->FindAs<Engine::Image>("Panel")) {
        panel->SetSprite(Style::Rounded(*this, 22.0f));
        panel->SetType(Engine::ImageType::Sliced);
    }
    _confirmButton->Background().SetSprite(Style::Rounded(*this, 22.0f));
    _confirmButton->Background().SetType(Engine::ImageType::Sliced);
    if (auto* label = _confirmButton->Label()) {
        label->SetText(Style::Term("Whitmoor/MatchConfirmViewConfirm"));
    }
}

void ConfirmView::SetIsNight(bool isNight) {
    _message->SetText(
        Style::Term(isNight ? "Whitmoor/MatchConfirmViewNight" : "Whitmoor/MatchConfirmViewMidday"));
    if (auto* label = _confirmButton->Label()) {
        label->SetText(Style::Term("Whitmoor/MatchConfirmViewConfirm"));
    }
}

namespace {

// The pop-up box's lower left corner for a placement, kept on the canvas.
glm::vec2 BoxCorner(glm::vec2 canvasPoint, bool above) {
    const float halfWidth = ConfirmView::PopUpWidth / 2.0f;
    const float margin = ConfirmView::EdgeMargin;
    // Clamps the box's centre and then steps back to its left edge. The centre stays within 236 to
    // 1684, so a tap at x = 100 gives a left edge of 16, the margin.
    const float x =
        std::clamp(canvasPoint.x, margin + halfWidth, CanvasWidth - margin - halfWidth) - halfWidth;
    const float y =
        above ? canvasPoint.y + PointerGap : canvasPoint.y - PointerGap - ConfirmView::PopUpHeight;
    // Keeps the lower edge within 16 to 864. Near the top or bottom of the canvas this can push
    // the box over the tapped point: a point at 900 with the box above asks for 922 and gets 864.
    return {x, std::clamp(y, margin, CanvasHeight - margin - ConfirmView::PopUpHeight)};
}

// The comparisons are strict, so boxes that only touch along an edge do not overlap.
bool Overlaps(const Engine::Rect& a, glm::vec2 corner) {
    return a.x < corner.x + ConfirmView::PopUpWidth && corner.x < a.x + a.width &&
           a.y < corner.y + ConfirmView::PopUpHeight && corner.y < a.y + a.height;
}

}  // namespace

void ConfirmView::SetPlacement(glm::vec2 canvasPoint, bool above) {
    // Read once, so every check in this call sees the same rectangles.
    const auto keepClear = _keepClearOf ? _keepClearOf() : std::vector<Engine::Rect>{};
    const auto isClear = [&](glm::vec2 corner) {
        return std::none_of(keepClear.begin(), keepClear.end(),
                            [&](const Engine::Rect& r) { return Overlaps(r, corner); });
    };
    glm::vec2 corner = BoxCorner(canvasPoint, above);
    // Changes sides only when the other side is wholly clear; otherwise the box keeps the side
    // asked for and the loop below shifts it.
    if (!isClear(corner) && isClear(BoxCorner(canvasPoint, !above))) {
        above = !above;
        corner = BoxCorner(canvasPoint, above);
    }
    // One pass in list order, with each rectangle tested against the corner as earlier shifts left
    // it.
    for (const auto& r : keepClear) {
        if (isClear(corner)) {
            break;
        }
        if (!Overlaps(r, corner)) {
            continue;
        }
        // Out past the nearer edge of what it covers, if the canvas has room there.
        const float up = r.y + r.height + EdgeMargin;
        // Example: a rectangle from x = 540 to 1580 and y = 545 to 755, and a tap at {960, 600}
        // with the box above. The corner starts at y = 622 and the other side, 378, overlaps too.
        // Up is 771 and down is 329; both fit, and 149 is less than 293, so the box goes to 771.
        const float down = r.y - EdgeMargin - PopUpHeight;
        const bool upFits = up + PopUpHeight <= CanvasHeight - EdgeMargin;
        const bool downFits = down >= EdgeMargin;
        // When both ways fit, the shorter move wins and a tie goes down. When neither fits, the
        // corner stays where it is.
        if (upFits && (!downFits || up - corner.y < corner.y - down)) {
            corner.y = up;
        } else if (downFits) {
            corner.y = down;
        }
    }
    // Worked out afresh from the box's centre, since clamping or shifting may have moved the box
    // past the point and `above` may no longer hold.
    above = corner.y + PopUpHeight * 0.5f >= canvasPoint.y;
    // The corner is the box's lower left, so the pivot has to be there before the position is set.
    _popUp->SetPivot({0.0f, 0.0f});
    _popUp->SetWorldPosition(corner);

    // The pointer aims at the point from the facing edge, as far along it as the box allows.
    const float halfWidth = PopUpWidth / 2.0f;
    // Offset from the middle of the edge, held within 184 either way so the pointer stays 36 from
    // the box's ends. A tap at x = 20 puts the box's centre at 236; the offset of -216 becomes
    // -184.
    const float along =
        std::clamp(canvasPoint.x - (corner.x + halfWidth), -halfWidth + 36.0f, halfWidth - 36.0f);
    _arrow->SetAnchor({0.5f, above ? 0.0f : 1.0f});
    _arrow->SetPosition({along, 0.0f});
}

std::shared_ptr<Platform::Tween::Sequence> ConfirmView::Show() {
    // Set before the fade is started, so code that runs during the base call already sees the
    // pop-up as showing.
    _showing = true;
    return FadeBaseView::Show();
}

std::shared_ptr<Platform::Tween::Sequence> ConfirmView::Hide() {
    _showing = false;
    return FadeBaseView::Hide();
}

}  // namespace Whitmoor::Scripts::Match::UI
