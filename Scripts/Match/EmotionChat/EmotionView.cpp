/*
 * Builds a balloon with a stamp picture and a player name, places it beside a token and plays its
 * appearance as one tween sequence. The constructor adds the child nodes and keeps plain pointers
 * to them, Awake gives the balloon shapes their sprites, and later calls change those same nodes.
 * SetPosition and Show both take the token's row and need the same value: one picks the side of
 * the token, the other turns the tail to match.
 */
#include "Scripts/Match/EmotionChat/EmotionView.h"

#include <utility>

#include "Platform/Engine/App/EngineContext.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/Text.h"
#include "Scripts/Common/Shell/WhitmoorColors.h"
#include "Scripts/Match/EmotionChat/EmojiResourceManager.h"
#include "Scripts/Match/UI/FittedText.h"
#include "Scripts/Match/UI/MatchUIStyle.h"

namespace Whitmoor::Scripts::Match::EmotionChat {

namespace Engine = Platform::Engine;
namespace Style = Match::UI::Style;
using Scripts::Common::Shell::WhitmoorColors;

namespace {
constexpr float TailSize = 40.0f;
constexpr float KeepClearMargin = 8.0f;
}  // namespace

EmotionView::EmotionView(std::string name) : FadeBaseView(std::move(name)) {
    SetAnchor({0.0f, 0.0f});
    SetSize(Size);
    SetBlocksPointer(false);
    // The balloon and its tail turn together; the stamp and the name stay upright.
    auto& balloon = AddChild<Engine::Image>("Balloon");
    balloon.Stretch();
    balloon.SetColor(WhitmoorColors::TwilightOrange5());
    balloon.SetBlocksPointer(false);
    auto& tail = balloon.AddChild<Engine::Image>("Tail");
    // A 40 by 40 square turned 45 degrees becomes a diamond about 57 across; sharing the balloon's
    // colour makes it read as part of the same shape.
    Style::Place(tail, {0.0f, 0.0f}, {0.5f, 0.5f}, {44.0f, 2.0f}, {TailSize, TailSize});
    tail.SetRotationZ(45.0f);
    tail.SetColor(WhitmoorColors::TwilightOrange5());
    tail.SetBlocksPointer(false);
    // Drawn over the tail's inner half so that only the point shows.
    auto& face = balloon.AddChild<Engine::Image>("Face");
    face.Stretch();
    face.SetColor(WhitmoorColors::TwilightOrange5());
    face.SetBlocksPointer(false);
    _balloon = &balloon;

    _stamp = &AddChild<Engine::Image>("Stamp");
    // Raised 14 above the middle to leave room for the name: in a view 170 high the stamp spans 45
    // to 153, the name 8 to 38.
    Style::Place(*_stamp, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 14.0f}, {108.0f, 108.0f});
    _stamp->SetPreserveAspect(true);
    _stamp->SetBlocksPointer(false);

    auto& playerName = AddChild<Match::UI::FittedText>("PlayerName", 24.0f, 14.0f);
    Style::Place(playerName, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 8.0f}, {150.0f, 30.0f});
    Style::Centered(playerName, 24.0f, true);
    playerName.SetWrap(false);
    playerName.SetColor(WhitmoorColors::MidnightBlue0());
    _name = &playerName;
}

void EmotionView::Awake() {
    for (auto* image : {_balloon, FindAs<Engine::Image>("Face")}) {
        if (image != nullptr) {
            image->SetSprite(Style::Rounded(*this, 36.0f));
            image->SetType(Engine::ImageType::Sliced);
        }
    }
}

// Rows 0 and 1 give (20, 100), row 2 and beyond (-15, -200). BalloonAngle has to switch at the
// same row, or the tail would point away from the token.
glm::vec2 EmotionView::Offset(int tokenPosZ) {
    return tokenPosZ < 2 ? glm::vec2(20.0f, 100.0f) : glm::vec2(-15.0f, -200.0f);
}

float EmotionView::BalloonAngle(int tokenPosZ) {
    return tokenPosZ < 2 ? 0.0f : 180.0f;
}

void EmotionView::Initialize(const std::string& playerName) {
    _name->SetText(playerName);
}

void EmotionView::SetPosition(glm::vec2 canvasPoint, int tokenPosZ,
                              const std::vector<Engine::Rect>& keepClear) {
    glm::vec2 centre = canvasPoint + Offset(tokenPosZ);
    const glm::vec2 half = Size * 0.5f;
    // One pass per rectangle at most: each move only goes right.
    for (std::size_t pass = 0; pass < keepClear.size(); ++pass) {
        bool moved = false;
        // Passing one rectangle can land the view on another that was already tested, so the scan
        // repeats until a pass moves nothing. Edges that merely touch do not count as covering.
        for (const auto& area : keepClear) {
            const bool covers = centre.x - half.x < area.x + area.width && centre.x + half.x > area.x &&
                                centre.y - half.y < area.y + area.height && centre.y + half.y > area.y;
            if (covers) {
                // With an area from x 0 to 300 and a centre at 320, the left edge is 235, so the
                // centre becomes 300 + 85 + 8 = 393. The height never changes.
                centre.x = area.x + area.width + half.x + KeepClearMargin;
                moved = true;
            }
        }
        if (!moved) {
            break;
        }
    }
    SetWorldPosition(centre);
}

std::shared_ptr<Platform::Tween::Sequence> EmotionView::Show(const std::string& emotionId, int tokenPosZ) {
    if (_showing && _showing->IsActive()) {
        _showing->Kill();
    }
    auto sequence = NewSequence();
    // Turn and picture are set when the sequence runs, not when it is built. The id is captured by
    // value because the caller's string may be gone by then.
    sequence->AppendCallback([this, emotionId, tokenPosZ] {
        _balloon->SetRotationZ(BalloonAngle(tokenPosZ));
        auto* context = Context();
        if (context != nullptr && context->sprites != nullptr) {
            const auto sprite = EmojiResourceManager(*context->sprites).GetEmojiSprite(emotionId);
            _stamp->SetSprite(sprite.value_or(Engine::Sprite{}));
            // An unknown stamp shows the balloon alone rather than a blank block.
            _stamp->SetActive(sprite.has_value());
        }
    });
    // Qualified because the two-argument Show hides the base overload. Duration counts the time
    // between the fades, so the whole sequence lasts longer than 1.5 seconds.
    sequence->Append(FadeBaseView::Show());
    sequence->AppendInterval(Duration);
    sequence->Append(Hide());
    PlayUnlessPlaced(sequence);
    _showing = sequence;
    return sequence;
}

}  // namespace Whitmoor::Scripts::Match::EmotionChat
