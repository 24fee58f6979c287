/*
 * Builds a dialog with a player's name, four rows of label and number, and a close button, then
 * fills it from a player's record. The constructor creates and places all the nodes and keeps
 * plain pointers to those that later calls touch. Awake rounds the corners and captions the
 * button. SetDetail only replaces texts and switches the last row on or off, so one view can be
 * filled again for another player.
 */
#include "Scripts/Match/Result/MatchResultDetailView.h"

#include <utility>

#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/Text.h"
#include "Scripts/Common/Shell/WhitmoorColors.h"
#include "Scripts/Match/Result/ResultStyle.h"
#include "Scripts/Match/Result/ResultTexts.h"
#include "Scripts/Match/UI/FittedText.h"
#include "Scripts/Match/UI/MatchUIStyle.h"

namespace Whitmoor::Scripts::Match::Result {

namespace Engine = Platform::Engine;
using Scripts::Common::Shell::WhitmoorColors;

namespace {

constexpr float PanelWidth = 960.0f;
constexpr float PanelHeight = 640.0f;
constexpr float LineHeight = 84.0f;

// Joins a translated label and a value: a term that reads "Votes" with the value "3" gives "Votes
// : 3".
std::string Labelled(const char* labelTerm, const std::string& value) {
    return UI::Style::Term(labelTerm) + " : " + value;
}

}  // namespace

MatchResultDetailView::MatchResultDetailView(std::string name) : FadeBaseView(std::move(name)) {
    Stretch();
    // The dim keeps presses off the result view underneath.
    auto& dim = AddChild<Engine::Image>("Dim");
    dim.Stretch();
    dim.SetColor(WhitmoorColors::MidnightBlue0().WithAlpha(0.7f));

    _panel = &AddChild<Engine::Image>("Panel");
    UI::Style::PlaceCentered(*_panel, {0.0f, 0.0f}, {PanelWidth, PanelHeight});
    _panel->SetColor(WhitmoorColors::MidnightBlue7());

    auto& playerName = _panel->AddChild<UI::FittedText>("NameText", 48.0f, 24.0f);
    UI::Style::Place(playerName, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -28.0f}, {PanelWidth - 80.0f, 70.0f});
    UI::Style::Centered(playerName, 48.0f, true);
    playerName.SetWrap(false);
    playerName.SetColor(WhitmoorColors::TwilightOrange5());
    _nameText = &playerName;

    // Rows hang from the panel's top edge at offsets -120, -204, -288 and -372, each 76 high with
    // a gap of 8. The last one ends 448 below the top, clear of the close button, which begins at
    // 640 - 28 - 80 = 532.
    for (std::size_t i = 0; i < _lines.size(); ++i) {
        auto& line = _panel->AddChild<Engine::Node>("Line" + std::to_string(i));
        UI::Style::Place(line, {0.5f, 1.0f}, {0.5f, 1.0f},
                         {0.0f, -120.0f - LineHeight * static_cast<float>(i)},
                         {PanelWidth - 80.0f, LineHeight - 8.0f});
        auto& rule = line.AddChild<Engine::Image>("Rule");
        UI::Style::Place(rule, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 0.0f}, {PanelWidth - 80.0f, 2.0f});
        rule.SetColor(WhitmoorColors::MidnightBlue5());
        rule.SetBlocksPointer(false);
        auto& label = line.AddChild<UI::FittedText>("Label", 34.0f, 18.0f);
        // The row is 880 wide: the label takes 680 from the left and the number 180 from the
        // right, which leaves 20 between them.
        UI::Style::Place(label, {0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.0f},
                         {PanelWidth - 280.0f, LineHeight - 12.0f});
        UI::Style::Centered(label, 34.0f, false);
        label.SetAlignment(Engine::HorizontalAlign::Left);
        label.SetWrap(false);
        label.SetColor(WhitmoorColors::MidnightBlue9());
        auto& number = line.AddChild<UI::FittedText>("Number", 40.0f, 20.0f);
        UI::Style::Place(number, {1.0f, 0.5f}, {1.0f, 0.5f}, {0.0f, 0.0f}, {180.0f, LineHeight - 12.0f});
        UI::Style::Centered(number, 40.0f, true);
        number.SetAlignment(Engine::HorizontalAlign::Right);
        number.SetWrap(false);
        number.SetColor(WhitmoorColors::TwilightOrange3());
        // The index is also the Line value that SetDetail and the accessors use, so the order of
        // the rows must match that enum.
        _lines[i] = &line;
        _labels[i] = &label;
        _numbers[i] = &number;
    }

    _closeButton =
        &ResultStyle::AddButton(*_panel, "CloseButton", {0.0f, 0.0f}, {280.0f, 80.0f}, 32.0f,
                                WhitmoorColors::TwilightOrange3(), WhitmoorColors::MidnightBlue0());
    // Replaces the position given to AddButton and pins the button 28 above the panel's bottom
    // edge.
    UI::Style::Place(*_closeButton, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 28.0f}, {280.0f, 80.0f});
    // The button owns the subscription to its own event, so this class has no handle to keep.
    _closeButton->Own(_closeButton->Clicked.Subscribe([this] { Hide(); }));
}

void MatchResultDetailView::Awake() {
    ResultStyle::Round(*_panel, 28.0f);
    ResultStyle::Round(_closeButton->Background(), 22.0f);
    if (auto* label = _closeButton->Label()) {
        label->SetText(UI::Style::Term("Common/Close"));
    }
}

void MatchResultDetailView::SetDetail(const Entities::MatchPlayerEntity& player) {
    // A player without a ResultDetail is shown with a default-constructed one, so each row is
    // still written and nothing stays from the player before.
    const auto detail = player.ResultDetail ? *player.ResultDetail : Entities::MatchResultDetailEntity{};
    const bool detective = player.Identity == "Detective";
    _nameText->SetText(player.PlayerName);
    // The rank shown is the one in PreviousRankId, looked up on the ladder for the player's
    // identity, as the two roles may be ranked apart.
    _labels[Entry]->SetText(
        Labelled("Whitmoor/MatchResultDetailEntryCost",
                 ResultStyle::Rank(*this, player.PreviousRankId, ResultTexts::Ladder(player.Identity)).Name));
    _numbers[Entry]->SetText(std::to_string(detail.EntryCost));
    _labels[ResultLine]->SetText(
        Labelled("Whitmoor/MatchResultDetailResult",
                 UI::Style::Term(detail.IsWin ? "Whitmoor/MatchResultDetailResultVictory"
                                              : "Whitmoor/MatchResultDetailResultDefeat")));
    _numbers[ResultLine]->SetText(std::to_string(detail.ResultPoint));
    _labels[Votes]->SetText(
        Labelled(detective ? "Whitmoor/MatchResultDetailVoteFromDetective" : "Whitmoor/MatchResultDetailVote",
                 std::to_string(detail.NumVotes)));
    _numbers[Votes]->SetText(std::to_string(detail.VotesPoint));
    // Set on every call, so the row returns when a detective follows another role. Being the last
    // row, it leaves no gap when hidden, and its texts can be written either way.
    _lines[YourVote]->SetActive(detective);
    _labels[YourVote]->SetText(
        Labelled("Whitmoor/MatchResultDetailYourVote",
                 UI::Style::Term(detail.IsCorrectVote ? "Whitmoor/MatchResultDetailVoteCorrect"
                                                      : "Whitmoor/MatchResultDetailVoteIncorrect")));
    _numbers[YourVote]->SetText(std::to_string(detail.CorrectVotePoint));
}

}  // namespace Whitmoor::Scripts::Match::Result
