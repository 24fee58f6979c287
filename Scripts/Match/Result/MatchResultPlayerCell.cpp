/*
 * Lays out one seat's row and fills it from a match player. The constructor creates the child
 * nodes at fixed places and keeps pointers to them, Awake adds the rounded shapes and the button's
 * label, and SetPlayer writes what depends on the player. SetPlayer also stores the seat's id,
 * which the detail button hands to DetailClicked, so a listener can tell which seat was pressed.
 */
#include "Scripts/Match/Result/MatchResultPlayerCell.h"

#include <utility>

#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/Text.h"
#include "Scripts/Common/Shell/WhitmoorColors.h"
#include "Scripts/Common/WhitmoorException.h"
#include "Scripts/Match/Result/ResultStyle.h"
#include "Scripts/Match/Result/ResultTexts.h"
#include "Scripts/Match/UI/FittedText.h"
#include "Scripts/Match/UI/MatchUIStyle.h"

namespace Whitmoor::Scripts::Match::Result {

namespace Engine = Platform::Engine;
using Scripts::Common::Shell::WhitmoorColors;

namespace {

// The comparison is exact and there is no fallback term: "jack" throws just as an empty identity
// does.
const char* IdentityTerm(const std::string& identity) {
    if (identity == "Maniacs") {
        return "Whitmoor/CommonIdentityManiacs";
    }
    if (identity == "Jack") {
        return "Whitmoor/CommonIdentityJack";
    }
    if (identity == "Detective") {
        return "Whitmoor/CommonIdentityDetective";
    }
    throw Scripts::Common::WhitmoorException("Invalid Identity: " + identity);
}

// From the cell's left edge, vertically centred.
void PlaceLeft(Engine::Node& node, float left, glm::vec2 size) {
    UI::Style::Place(node, {0.0f, 0.5f}, {0.0f, 0.5f}, {left, 0.0f}, size);
}

}  // namespace

// The columns share the width of 820 without overlapping: picture 14 to 94, identity 102 to 242,
// rank 250 to 318, name 328 to 590, points 594 to 712, button 722 to 810. Widening one means
// moving those to its right.
MatchResultPlayerCell::MatchResultPlayerCell(std::string name) : Node(std::move(name)) {
    SetSize({Width, Height});
    _background = &AddChild<Engine::Image>("Background");
    _background->Stretch();
    _background->SetBlocksPointer(false);

    _identityImage = &AddChild<Engine::Image>("IdentityImage");
    PlaceLeft(*_identityImage, 14.0f, {80.0f, 80.0f});
    _identityImage->SetPreserveAspect(true);
    _identityImage->SetBlocksPointer(false);

    auto& identity = AddChild<UI::FittedText>("IdentityText", 28.0f, 18.0f);
    PlaceLeft(identity, 102.0f, {140.0f, 60.0f});
    UI::Style::Centered(identity, 28.0f, true);
    identity.SetAlignment(Engine::HorizontalAlign::Left);
    identity.SetWrap(false);
    identity.SetColor(WhitmoorColors::TwilightOrange5());
    _identityText = &identity;

    _rankImage = &AddChild<Engine::Image>("RankImage");
    PlaceLeft(*_rankImage, 250.0f, {68.0f, 68.0f});
    _rankImage->SetPreserveAspect(true);
    _rankImage->SetBlocksPointer(false);

    auto& playerName = AddChild<UI::FittedText>("NameText", 34.0f, 18.0f);
    PlaceLeft(playerName, 328.0f, {262.0f, 64.0f});
    UI::Style::Centered(playerName, 34.0f, true);
    playerName.SetAlignment(Engine::HorizontalAlign::Left);
    playerName.SetWrap(false);
    playerName.SetColor(Engine::Color::White());
    _nameText = &playerName;

    auto& points = AddChild<UI::FittedText>("PointText", 30.0f, 18.0f);
    PlaceLeft(points, 594.0f, {118.0f, 60.0f});
    UI::Style::Centered(points, 30.0f, true);
    points.SetAlignment(Engine::HorizontalAlign::Right);
    points.SetWrap(false);
    points.SetColor(WhitmoorColors::TwilightOrange3());
    _pointText = &points;

    _detailButton = &ResultStyle::AddButton(*this, "DetailButton", {0.0f, 0.0f}, {88.0f, 64.0f}, 22.0f,
                                            WhitmoorColors::MidnightBlue6(), Engine::Color::White());
    PlaceLeft(*_detailButton, 722.0f, {88.0f, 64.0f});
    // The id is read at the press, not at construction, so a refilled cell reports its latest
    // player.
    _detailButton->Own(_detailButton->Clicked.Subscribe([this] { DetailClicked.Invoke(_playerId); }));
}

void MatchResultPlayerCell::Awake() {
    _background->SetSprite(UI::Style::Rounded(*this, 16.0f));
    _background->SetType(Engine::ImageType::Sliced);
    ResultStyle::Round(_detailButton->Background(), 16.0f);
    if (auto* label = _detailButton->Label()) {
        label->SetText(UI::Style::Term("Whitmoor/MatchResultDetailButton"));
    }
}

void MatchResultPlayerCell::SetPlayer(const Entities::MatchPlayerEntity& player, bool blue,
                                      bool withRankImage, bool withDetailButton) {
    _playerId = player.PlayerId;
    // The remainder follows the seat's Order, not its place among the siblings. 0, 1 and 4 get the
    // side's colour, 2 and 3 stay clear; Order 7 gives 2 and is clear too.
    const int row = player.Order % 5;
    if (row == 2 || row == 3) {
        _background->SetColor(Engine::Color::Clear());
    } else {
        _background->SetColor(blue ? WhitmoorColors::ResultBGBlue70() : WhitmoorColors::ResultBGRed70());
    }
    // An unknown identity throws here, after the id and background have already changed, so the
    // cell is then only partly refilled.
    _identityText->SetText(UI::Style::Term(IdentityTerm(player.Identity)));
    _identityImage->SetSprite(
        UI::Style::Picture(*this, "Sprites/Common/Identity", UI::Style::IdentityPicture(player.Identity)));

    _rankImage->SetActive(withRankImage);
    // The ladder is consulted only when the picture is shown, so a mode without ranks cannot fail
    // on a rank id.
    if (withRankImage) {
        _rankImage->SetSprite(
            ResultStyle::Rank(*this, player.UpdatedRankId, ResultTexts::Ladder(player.Identity)).Sprite);
    }
    _nameText->SetText(player.PlayerName);

    _pointText->SetActive(withDetailButton);
    _detailButton->SetActive(withDetailButton);
    if (withDetailButton) {
        // A player without a result detail is shown with the points text for 0.
        _pointText->SetText(
            ResultTexts::Points(player.ResultDetail ? player.ResultDetail->GetResultTotal() : 0));
    }
}

// SetPlayer does not switch the name back on, so a hidden name stays hidden when the cell is
// refilled.
void MatchResultPlayerCell::SetNameEnabled(bool enabled) {
    _nameText->SetActive(enabled);
}

}  // namespace Whitmoor::Scripts::Match::Result
