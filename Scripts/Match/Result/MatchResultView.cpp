/*
 * Plays the end-of-match screen as one tween sequence. ShowResult stores the local player and the
 * match, then SoloResult or RankResult queues the steps: fade in, reset to the start positions,
 * title, gauge for a ranked match, music, player list, buttons, and finally the Presented event. A
 * rank-up ends that first sequence at the rank-up view, and the press there builds and plays a
 * second one with the remaining steps. Some work, such as creating the player cells, happens while
 * a sequence is being built; the rest sits in callbacks that run when their turn comes, so they
 * capture the values they need.
 */
#include "Scripts/Match/Result/MatchResultView.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/Slider.h"
#include "Platform/Engine/UI/Text.h"
#include "Platform/Engine/UI/Tweens.h"
#include "Platform/Tween/TypedTextTween.h"
#include "Scripts/Common/Shell/SoundManager.h"
#include "Scripts/Common/Shell/WhitmoorColors.h"
#include "Scripts/Common/WhitmoorException.h"
#include "Scripts/Match/Result/MatchResultDetailView.h"
#include "Scripts/Match/Result/MatchResultPlayerCell.h"
#include "Scripts/Match/Result/RankUpView.h"
#include "Scripts/Match/Result/ResultStyle.h"
#include "Scripts/Match/Result/ResultTexts.h"
#include "Scripts/Match/UI/FittedText.h"
#include "Scripts/Match/UI/MatchUIStyle.h"

namespace Whitmoor::Scripts::Match::Result {

namespace Engine = Platform::Engine;
namespace Tweens = Platform::Engine::Tweens;
using Platform::Tween::Ease;
using Platform::Tween::Sequence;
using Scripts::Common::Shell::WhitmoorColors;

namespace {

// Used for the width of the list holder as well as for the cells' positions: two cells of 820 and
// the gap make 1660.
constexpr float CellGapX = 20.0f;
// Measured from centre to centre: with cells 96 high, 21 remain free between two rows.
constexpr float RowPitch = 117.0f;
// Between the centres of neighbouring buttons of the bottom row.
constexpr float ButtonSpacing = 430.0f;

// Can be null, so each caller tests the result; the screen then runs on without sound.
Scripts::Common::Shell::SoundManager* Sound() {
    return Scripts::Common::Shell::SoundManager::Instance();
}

// The number a text shows, read from its digits (and a leading minus); 0 when it shows none.
float ShownNumber(const std::string& text) {
    // "-35RP" gives -35 and "1,250" gives 1250, because characters other than digits are skipped.
    // A minus counts only before the first digit.
    std::string digits;
    for (char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
            digits += c;
        } else if (c == '-' && digits.empty()) {
            digits += c;
        }
    }
    // A lone minus has to be caught as well, since std::stof throws when it finds no number.
    if (digits.empty() || digits == "-") {
        return 0.0f;
    }
    return std::stof(digits);
}

Engine::Text& AddLabel(Engine::Node& parent, const std::string& name, glm::vec2 position, glm::vec2 size,
                       float fontSize, float minFontSize, bool bold) {
    auto& text = parent.AddChild<UI::FittedText>(name, fontSize, minFontSize);
    UI::Style::PlaceCentered(text, position, size);
    UI::Style::Centered(text, fontSize, bold);
    text.SetWrap(false);
    return text;
}

}  // namespace

MatchResultView::MatchResultView(std::string name) : FadeBaseView(std::move(name)) {
    Stretch();
    _background = &AddChild<Engine::Image>("Background");
    _background->Stretch();
    _background->SetColor(WhitmoorColors::ResultBGBlue80());
    _bloodOverlay = &AddChild<Engine::Image>("BloodOverlay");
    _bloodOverlay->Stretch();
    _bloodOverlay->SetBlocksPointer(false);
    _bloodOverlay->SetColor(Engine::Color::White().WithAlpha(0.85f));

    _inner = &AddChild<Engine::Node>("Inner");
    _inner->Stretch();

    // The icon sits in a holder of its own, so its animated position is relative to the holder and
    // its resting place is 0, not 410.
    auto& iconHolder = _inner->AddChild<Engine::Node>("SideIconHolder");
    UI::Style::PlaceCentered(iconHolder, {0.0f, 410.0f}, {150.0f, 150.0f});
    _sideIcon = &iconHolder.AddChild<Engine::Image>("SideIcon");
    _sideIcon->Stretch();
    _sideIcon->SetPreserveAspect(true);
    _sideIcon->SetBlocksPointer(false);

    // Title and shadow share this holder, so moving or scaling it keeps the shadow's offset of 5
    // to the right and 5 down in proportion.
    _titleHolder = &_inner->AddChild<Engine::Node>("TitleHolder");
    UI::Style::PlaceCentered(*_titleHolder, {0.0f, 272.0f}, {1400.0f, 120.0f});
    _titleShadow =
        &AddLabel(*_titleHolder, "TitleShadow", {5.0f, -5.0f}, {1400.0f, 120.0f}, 96.0f, 40.0f, true);
    _titleText = &AddLabel(*_titleHolder, "TitleText", {0.0f, 0.0f}, {1400.0f, 120.0f}, 96.0f, 40.0f, true);

    _rankArea = &_inner->AddChild<Engine::Node>("RankArea");
    UI::Style::PlaceCentered(*_rankArea, {0.0f, 128.0f}, {1300.0f, 150.0f});
    _currentRankImage = &_rankArea->AddChild<Engine::Image>("CurrentRankImage");
    UI::Style::PlaceCentered(*_currentRankImage, {-570.0f, 0.0f}, {128.0f, 128.0f});
    _currentRankImage->SetPreserveAspect(true);
    _nextRankImage = &_rankArea->AddChild<Engine::Image>("NextRankImage");
    UI::Style::PlaceCentered(*_nextRankImage, {570.0f, 0.0f}, {128.0f, 128.0f});
    _nextRankImage->SetPreserveAspect(true);
    _slider = &_rankArea->AddChild<Engine::Slider>("RankSlider");
    UI::Style::PlaceCentered(*_slider, {0.0f, -8.0f}, {900.0f, 30.0f});
    // The bar is a display only: the player cannot drag it, the handle is hidden, and AppendGauge
    // moves it.
    _slider->SetInteractable(false);
    _slider->Background().SetColor(WhitmoorColors::MidnightBlue0Alpha70());
    _slider->Fill().SetColor(WhitmoorColors::TwilightOrange3());
    _slider->Handle().SetActive(false);
    _diffText = &AddLabel(*_rankArea, "DiffText", {300.0f, 44.0f}, {300.0f, 52.0f}, 44.0f, 24.0f, true);
    _diffText->SetAlignment(Engine::HorizontalAlign::Right);
    _diffText->SetColor(WhitmoorColors::TwilightOrange5());
    _totalText = &AddLabel(*_rankArea, "TotalText", {0.0f, -56.0f}, {420.0f, 46.0f}, 36.0f, 20.0f, true);
    _totalText->SetColor(WhitmoorColors::MidnightBlue9());

    auto& listHolder = _inner->AddChild<Engine::Node>("PlayerListHolder");
    UI::Style::PlaceCentered(listHolder, {0.0f, -200.0f},
                             {2.0f * MatchResultPlayerCell::Width + CellGapX, 350.0f});
    _playerList = &listHolder.AddChild<Engine::Node>("PlayerList");
    _playerList->Stretch();

    _noteText = &AddLabel(*_inner, "NoteText", {0.0f, -404.0f}, {1600.0f, 40.0f}, 26.0f, 16.0f, false);
    _noteText->SetActive(false);

    _buttonArea = &_inner->AddChild<Engine::Node>("ButtonArea");
    UI::Style::PlaceCentered(*_buttonArea, {0.0f, -478.0f}, {1300.0f, 100.0f});
    _titleButton =
        &ResultStyle::AddButton(*_buttonArea, "TitleButton", {-ButtonSpacing, 0.0f}, {380.0f, 96.0f}, 34.0f,
                                WhitmoorColors::MidnightBlue5(), Engine::Color::White());
    _againButton =
        &ResultStyle::AddButton(*_buttonArea, "AgainButton", {0.0f, 0.0f}, {380.0f, 96.0f}, 34.0f,
                                WhitmoorColors::TwilightOrange3(), WhitmoorColors::MidnightBlue0());
    _shareButton =
        &ResultStyle::AddButton(*_buttonArea, "ShareButton", {ButtonSpacing, 0.0f}, {380.0f, 96.0f}, 34.0f,
                                WhitmoorColors::MidnightBlue5(), Engine::Color::White());
    // A child of the inner view, not of the rank area or the button row, so it takes no part in
    // their fades. SoloResult and RankResult switch it off and on instead.
    _detailButton = &ResultStyle::AddButton(*_inner, "DetailButton", {0.0f, 0.0f}, {180.0f, 64.0f}, 28.0f,
                                            WhitmoorColors::MidnightBlue6(), Engine::Color::White());
    UI::Style::PlaceCentered(*_detailButton, {790.0f, 128.0f}, {180.0f, 64.0f});

    // Outside the inner view: they collapse and expand it.
    _hideButton = &ResultStyle::AddButton(*this, "HideButton", {0.0f, 0.0f}, {170.0f, 64.0f}, 28.0f,
                                          WhitmoorColors::MidnightBlue7Alpha70(), Engine::Color::White());
    UI::Style::Place(*_hideButton, {1.0f, 1.0f}, {1.0f, 1.0f}, {-30.0f, -26.0f}, {170.0f, 64.0f});
    _showButton = &ResultStyle::AddButton(*this, "ShowButton", {0.0f, 0.0f}, {170.0f, 64.0f}, 28.0f,
                                          WhitmoorColors::MidnightBlue7Alpha70(), Engine::Color::White());
    UI::Style::Place(*_showButton, {1.0f, 1.0f}, {1.0f, 1.0f}, {-30.0f, -26.0f}, {170.0f, 64.0f});
    // Both stay off until AppendButtons brings in the hide button; from then on the two take
    // turns.
    _hideButton->SetActive(false);
    _showButton->SetActive(false);

    _detailView = &AddChild<MatchResultDetailView>();
    _rankUpView = &AddChild<RankUpView>();

    // The background and blood go with the inner view: the board is what the player wants to see.
    _hideButton->Own(_hideButton->Clicked.Subscribe([this] {
        auto sequence = NewSequence();
        sequence->Append(Tweens::Fade(*_inner, 0.0f, FadeBaseView::Duration));
        sequence->Join(Tweens::Fade(*_background, 0.0f, FadeBaseView::Duration));
        sequence->Join(Tweens::Fade(*_bloodOverlay, 0.0f, FadeBaseView::Duration));
        // The switch waits for the end of the fade, because deactivating the inner view earlier
        // would cut the fade off.
        sequence->AppendCallback([this] {
            _inner->SetActive(false);
            _hideButton->SetActive(false);
            _showButton->SetActive(true);
        });
        sequence->Play();
    }));
    _showButton->Own(_showButton->Clicked.Subscribe([this] {
        // Here the inner view is activated first, as it was switched off when collapsed and its
        // fade could not be seen otherwise. It starts from the opacity of 0 that the collapse left
        // behind.
        _inner->SetActive(true);
        _hideButton->SetActive(true);
        _showButton->SetActive(false);
        auto sequence = NewSequence();
        sequence->Append(Tweens::Fade(*_inner, 1.0f, FadeBaseView::Duration));
        sequence->Join(Tweens::Fade(*_background, 1.0f, FadeBaseView::Duration));
        sequence->Join(Tweens::Fade(*_bloodOverlay, 1.0f, FadeBaseView::Duration));
        sequence->Play();
    }));
    _detailButton->Own(_detailButton->Clicked.Subscribe([this] {
        if (_myPlayer) {
            OpenDetail(_myPlayer->PlayerId);
        }
    }));
    _rankUpView->Own(_rankUpView->Clicked.Subscribe([this] {
        // The action is taken out of the member before it runs, so a second press finds nothing to
        // do. The local copy also keeps the function alive while it executes, even if the member
        // is assigned again meanwhile.
        if (auto next = std::exchange(_onRankUpButton, nullptr)) {
            next();
        }
    }));
}

void MatchResultView::Awake() {
    for (auto* button : {_titleButton, _againButton, _shareButton, _hideButton, _showButton, _detailButton}) {
        ResultStyle::Round(button->Background(), 24.0f);
    }
    // The map orders its entries by button address, which does no harm here because each button
    // gets its own term whatever the order.
    const std::map<Engine::Button*, const char*> labels{{_titleButton, "Whitmoor/MatchResultTitleButton"},
                                                        {_againButton, "Whitmoor/MatchResultAgainButton"},
                                                        {_shareButton, "Whitmoor/MatchResultShareButton"},
                                                        {_hideButton, "Whitmoor/MatchResultHideButton"},
                                                        {_showButton, "Whitmoor/MatchResultShowButton"},
                                                        {_detailButton, "Whitmoor/MatchResultDetailButton"}};
    for (const auto& [button, term] : labels) {
        if (auto* label = button->Label()) {
            label->SetText(UI::Style::Term(term));
        }
    }
    // The radius of 15 is half the bar's height of 30, which makes its ends fully round.
    _slider->Background().SetSprite(UI::Style::Rounded(*this, 15.0f));
    _slider->Background().SetType(Engine::ImageType::Sliced);
}

// Only a weak reference is kept, so registering a node does not prolong its life. Nothing checks
// for duplicates: a node passed twice gets two fades.
void MatchResultView::Cover(Engine::Node& node) {
    _covered.push_back(node.Weak());
}

// The registered nodes fade out while this view fades in, and Hide does the reverse. Both join the
// sequence of the base class, so the caller still gets a single one to queue.
std::shared_ptr<Sequence> MatchResultView::Show() {
    auto sequence = FadeBaseView::Show();
    JoinCoveredFade(*sequence, 0.0f);
    return sequence;
}

std::shared_ptr<Sequence> MatchResultView::Hide() {
    auto sequence = FadeBaseView::Hide();
    JoinCoveredFade(*sequence, 1.0f);
    return sequence;
}

void MatchResultView::JoinCoveredFade(Sequence& sequence, float to) {
    for (const auto& covered : _covered) {
        // A node destroyed since it was registered no longer locks and is passed over; its entry
        // stays in the list.
        if (auto node = covered.lock()) {
            sequence.Join(Tweens::Fade(*node, to, Duration));
        }
    }
}

// A missing player or a missing result detail counts as not won, so such a record is presented as
// a defeat.
bool MatchResultView::IsWon() const {
    return _myPlayer && _myPlayer->ResultDetail && _myPlayer->ResultDetail->IsWin;
}

// The other identities, Maniacs included, fall on Jack's side for the title, the icon and the
// colours.
bool MatchResultView::IsDetectiveSide() const {
    return _myPlayer && _myPlayer->Identity == "Detective";
}

std::shared_ptr<Sequence> MatchResultView::ShowResult(const Entities::MatchEntity& match,
                                                      const std::string& myId, bool isReplay) {
    // An unknown id throws before any state is changed, so the previous result stays intact. An
    // invalid match type is noticed only further down, when the new player and match are already
    // stored.
    const auto mine = match.Players.find(myId);
    if (mine == match.Players.end()) {
        throw Scripts::Common::WhitmoorException("Invalid myId: " + myId);
    }
    _myPlayer = mine->second;
    _match = match;
    // Drops what an earlier rank-up may have left waiting; otherwise a press could continue the
    // presentation of the previous match.
    _onRankUpButton = nullptr;
    _rankUpSequence = nullptr;
    auto sequence = NewSequence();
    if (match.Type == "Solo" || match.Type == "Tutorial") {
        SoloResult(*sequence, match, false);
    } else if (match.Type == "Room") {
        // A room offers another round only if this is no replay and _roomAgainAvailable is set;
        // Solo and Tutorial above do not offer one here.
        SoloResult(*sequence, match, !isReplay && _roomAgainAvailable);
    } else if (match.Type == "Rank") {
        RankResult(*sequence, match, isReplay);
    } else {
        throw Scripts::Common::WhitmoorException("Invalid match.Type: " + match.Type);
    }
    PlayUnlessPlaced(sequence);
    return sequence;
}

void MatchResultView::SetAgainButtonShown(bool shown) {
    _againButton->SetActive(shown);
    std::vector<Engine::Button*> row{_titleButton};
    if (shown) {
        row.push_back(_againButton);
    }
    row.push_back(_shareButton);
    // Centres the row around 0. Three buttons start at -430 * 2 / 2 = -430 and stand at -430, 0
    // and 430; two start at -215 and stand at -215 and 215. Title and share are always in the row,
    // so size() - 1 cannot wrap around.
    const float first = -ButtonSpacing * static_cast<float>(row.size() - 1) / 2.0f;
    for (std::size_t i = 0; i < row.size(); ++i) {
        row[i]->SetPosition({first + ButtonSpacing * static_cast<float>(i), 0.0f});
    }
}

void MatchResultView::SoloResult(Sequence& sequence, const Entities::MatchEntity& match, bool showAgain) {
    SetAgainButtonShown(showAgain);
    _rankArea->SetActive(false);
    // Beside the gauge of a rank result; here each cell, the local one too, has its own.
    _detailButton->SetActive(false);
    // True when the detective side won, whichever side the local player was on: a winning
    // Detective gives true == true, a losing Jack false == false. A losing Detective or a winning
    // Jack gives red.
    const bool blue = IsWon() == IsDetectiveSide();
    sequence.Append(Show());
    // Has to come before the title and gauge steps, which animate from the positions and opacities
    // set here to the resting ones.
    sequence.AppendCallback([this] { ResetPositions(); });
    AppendSideIconAndTitle(sequence);
    sequence.AppendInterval(0.3f);
    AppendMusic(sequence);
    AppendPlayerList(sequence, match, blue, false);
    AppendButtons(sequence);
    sequence.AppendCallback([this] { Presented.Invoke(); });
}

void MatchResultView::RankResult(Sequence& sequence, const Entities::MatchEntity& match, bool isReplay) {
    SetAgainButtonShown(!isReplay);
    _rankArea->SetActive(true);
    _detailButton->SetActive(true);
    // A copy, because the rank-up closures below use it at the press, when _myPlayer could already
    // belong to another result.
    const auto me = *_myPlayer;
    const bool blue = IsWon() == IsDetectiveSide();
    const int total = me.ResultDetail ? me.ResultDetail->GetResultTotal() : 0;
    // Done while building, although the gauge sets the same pictures again later: the right ranks
    // are there from the start, and an unknown rank id throws before anything is queued.
    SetRankImages(me.PreviousRankId, me.NextRankId);
    sequence.Append(Show());
    sequence.AppendCallback([this] { ResetPositions(); });
    AppendSideIconAndTitle(sequence);
    AppendGauge(sequence, total, me.PreviousRankPoint, me.UpdatedRankPoint, me.PreviousRankId,
                me.PreviousBorderRankPoint, me.NextBorderRankPoint, me.NextRankId);
    // Without a rank-up everything fits into the first sequence. With one, the music, the list,
    // the buttons and Presented wait for the press.
    if (!me.IsRankUp) {
        sequence.AppendInterval(0.3f);
        AppendMusic(sequence);
        AppendPlayerList(sequence, match, blue, true);
        AppendButtons(sequence);
        sequence.AppendCallback([this] { Presented.Invoke(); });
        return;
    }
    const auto ladder = ResultTexts::Ladder(me.Identity);
    sequence.Append(_rankUpView->ShowRankUp(ResultStyle::Rank(*this, me.NextRankId, ladder)));
    // Checked now, so a corrupt record fails while the screen is built rather than at the press.
    ResultStyle::Rank(*this, me.UpdatedRankId, ladder);
    ResultStyle::Rank(*this, me.AfterNextRankId, ladder);
    // The action is installed only once the rank-up view has had its turn; an earlier press finds
    // it empty and is ignored. The match is captured by value, since the caller's object may be
    // gone by the time the player presses.
    sequence.AppendCallback([this, me, total, blue, match] {
        _onRankUpButton = [this, me, total, blue, match] {
            // Runs at once, outside the queue: the player is waiting for it.
            auto next = NewSequence();
            next->AppendCallback([this, me] {
                SetRankImages(me.UpdatedRankId, me.AfterNextRankId);
                _rankUpView->Hide();
            });
            // The second stage starts where the first stopped, with the border just reached as
            // both the start and the lower end. Going from 80 to 130 points over a border of 100,
            // the first stage counts 80 to 100 and this one 100 to 130.
            AppendGauge(*next, total, me.NextBorderRankPoint, me.UpdatedRankPoint, me.UpdatedRankId,
                        me.NextBorderRankPoint, me.AfterNextBorderRankPoint, me.AfterNextRankId);
            AppendMusic(*next);
            // This runs at the press, so the cells of a rank-up result are created only then.
            AppendPlayerList(*next, match, blue, true);
            AppendButtons(*next);
            next->AppendCallback([this] { Presented.Invoke(); });
            _rankUpSequence = next;
            next->Play();
        };
    });
}

// Puts the nodes at the start of their animations and also undoes a collapse by the hide button,
// which leaves the inner view inactive and the backgrounds transparent.
void MatchResultView::ResetPositions() {
    _inner->SetActive(true);
    _inner->SetOpacity(1.0f);
    _background->SetOpacity(1.0f);
    _bloodOverlay->SetOpacity(1.0f);
    _showButton->SetActive(false);
    _hideButton->SetActive(false);
    _hideButton->SetOpacity(0.0f);
    _buttonArea->SetOpacity(0.0f);
    // The 272 here and the 128 below repeat the constructor's layout and the targets of the MoveY
    // tweens; change them together, or the nodes come to rest in the wrong place.
    _titleHolder->SetPosition({0.0f, 272.0f + StartOffsetY});
    _titleHolder->SetScale(StartScale);
    _sideIcon->SetPosition({0.0f, StartOffsetY});
    _sideIcon->SetScale(StartScale);
    _rankArea->SetPosition({0.0f, 128.0f + RankAreaStartOffsetY});
    _rankArea->SetOpacity(0.0f);
}

void MatchResultView::AppendSideIconAndTitle(Sequence& sequence) {
    const bool won = IsWon();
    const bool detective = IsDetectiveSide();
    const char* term =
        detective ? (won ? "Whitmoor/MatchResultDetectiveVictory" : "Whitmoor/MatchResultDetectiveDefeat")
                  : (won ? "Whitmoor/MatchResultJackVictory" : "Whitmoor/MatchResultJackDefeat");
    const bool blue = won == detective;
    const std::string title = UI::Style::Term(term);
    // Sprites, colours and the win or lose sound wait for this callback, so they change when the
    // title's turn comes and not while the sequence is being built.
    sequence.AppendCallback([this, won, detective, blue] {
        _background->SetColor(blue ? WhitmoorColors::ResultBGBlue80() : WhitmoorColors::ResultBGRed80());
        _bloodOverlay->SetActive(!blue);
        _bloodOverlay->SetSprite(UI::Style::Picture(*this, "Sprites/Match/Result", "blood_overlay"));
        _sideIcon->SetSprite(
            UI::Style::Picture(*this, "Sprites/Match/Result", detective ? "side_detective" : "side_jack"));
        _sideIcon->SetAlpha(0.0f);
        _titleText->SetColor(won ? WhitmoorColors::TwilightOrange3() : WhitmoorColors::MidnightBlue9());
        _titleShadow->SetColor(won ? WhitmoorColors::TwilightOrangeShadow()
                                   : WhitmoorColors::MidnightBlueShadow());
        // Emptied before the typing begins, so a title from an earlier result does not show
        // through.
        _titleText->SetText("");
        _titleShadow->SetText("");
        if (auto* sound = Sound()) {
            sound->PlaySE(won ? Scripts::Common::Shell::SEType::Win : Scripts::Common::Shell::SEType::Lose);
        }
    });
    auto* titleText = _titleText;
    auto* shadow = _titleShadow;
    // The same partial text goes to both labels at each step, which keeps the shadow under the
    // letters typed so far.
    sequence.Append(Platform::Tween::TypedTextTween::Create(
        title,
        [titleText, shadow](const std::string& shown) {
            titleText->SetText(shown);
            shadow->SetText(shown);
        },
        0.75f));
    sequence.Join(Tweens::Scale(*_sideIcon, StartScale, 0.75f)->SetEase(Ease::OutQuart));
    sequence.Join(Tweens::FadeColor(*_sideIcon, 1.0f, 0.75f));
    // Holds the typed title for a second before icon and title move to their resting places
    // together. The whole block takes 0.75 + 1 + 1 = 2.75 seconds.
    sequence.AppendInterval(1.0f);
    sequence.Append(Tweens::MoveY(*_sideIcon, 0.0f, 1.0f)->SetEase(Ease::OutQuart));
    sequence.Join(Tweens::MoveY(*_titleHolder, 272.0f, 1.0f)->SetEase(Ease::OutQuart));
    sequence.Join(Tweens::Scale(*_sideIcon, 1.0f, 1.0f)->SetEase(Ease::OutQuart));
    sequence.Join(Tweens::Scale(*_titleHolder, 1.0f, 1.0f)->SetEase(Ease::OutQuart));
}

void MatchResultView::SetRankImages(const std::string& rankId, const std::string& nextRankId) {
    // Both pictures come from the ladder of the local player's identity; with no player stored,
    // the Detective ladder is used.
    const auto ladder = ResultTexts::Ladder(_myPlayer ? _myPlayer->Identity : std::string("Detective"));
    _currentRankImage->SetSprite(ResultStyle::Rank(*this, rankId, ladder).Sprite);
    _nextRankImage->SetSprite(ResultStyle::Rank(*this, nextRankId, ladder).Sprite);
}

void MatchResultView::AppendGauge(Sequence& sequence, int total, int previous, int updated,
                                  const std::string& rankId, int lowerBorder, int upperBorder,
                                  const std::string& nextRankId) {
    const std::string sign = ResultTexts::Sign(total);
    // The gauge never runs past the next rank's border; a rank-up continues from there.
    const int reached = std::min(upperBorder, updated);
    // Going from 80 to 130 with a border of 100 gives 100 - 80 = 20 for the first stage. If the
    // border is not passed, the full total is used, so the second stage of that rank-up ends at
    // 50.
    const int difference = upperBorder < updated ? upperBorder - previous : total;
    // Set in a callback because on a rank-up the bar must keep its old range until the second
    // stage begins.
    sequence.AppendCallback([this, previous, upperBorder, lowerBorder, rankId, nextRankId] {
        _totalText->SetText(fmt::format("{}/{}", previous, upperBorder));
        _slider->SetRange(static_cast<float>(lowerBorder), static_cast<float>(upperBorder));
        _slider->SetValueWithoutNotify(static_cast<float>(previous));
        SetRankImages(rankId, nextRankId);
    });
    // In the second stage of a rank-up the area is already opaque and in place, so this second
    // passes without visible movement.
    sequence.Append(Tweens::Fade(*_rankArea, 1.0f, 1.0f));
    sequence.Join(Tweens::MoveY(*_rankArea, 128.0f, 1.0f)->SetEase(Ease::OutQuart));
    auto* diffText = _diffText;
    // The count starts from the number the label shows, not from 0. After a rank-up it therefore
    // goes on from 20 to 50 in the example above instead of starting over.
    sequence.Append(Tweens::FloatTween::To([diffText] { return ShownNumber(diffText->GetText()); },
                                           [diffText, sign](const float& value) {
                                               diffText->SetText(fmt::format(
                                                   "{}{}RP", sign, static_cast<int>(std::lround(value))));
                                           },
                                           static_cast<float>(difference), 1.0f));
    sequence.Join(Tweens::Count(*_totalText, previous, reached, 1.0f, [upperBorder](long long value) {
        return fmt::format("{}/{}", value, upperBorder);
    }));
    // Difference, total and bar are joined with the same duration of one second, so they finish
    // together.
    sequence.Join(Tweens::SliderTo(*_slider, static_cast<float>(reached), 1.0f));
    // Unlike the music, the sound manager is looked up while the sequence is built, because the
    // gauge sound is itself joined as a part of it.
    if (auto* sound = Sound()) {
        sequence.Join(sound->PlayGageSE());
    }
}

void MatchResultView::AppendMusic(Sequence& sequence) {
    // Inside a callback, so the music changes when the queue gets here and not at the moment the
    // sequence is put together.
    sequence.AppendCallback([] {
        if (auto* sound = Sound()) {
            sound->FadeInBGM(Scripts::Common::Shell::BGMType::MatchLowTempo);
        }
    });
}

void MatchResultView::AppendPlayerList(Sequence& sequence, const Entities::MatchEntity& match, bool blue,
                                       bool withRankImage) {
    const bool withDetail = match.Type == "Rank" || match.Type == "Room";
    const bool solo = match.Type == "Solo";
    // Old cells are destroyed and their pointers dropped at once, during building, so
    // SetPlayerNameEnabled cannot reach a destroyed cell through the list.
    for (auto* cell : _cells) {
        cell->Destroy();
    }
    _cells.clear();
    // These pointers refer into the caller's match and are used only within this call; the
    // closures below do not capture them.
    std::vector<const Entities::MatchPlayerEntity*> seats;
    for (const auto& [id, player] : match.Players) {
        seats.push_back(&player);
    }
    // Stable, so seats with the same Order keep the sequence in which Players lists them.
    std::stable_sort(seats.begin(), seats.end(),
                     [](const auto* a, const auto* b) { return a->Order < b->Order; });
    // Takes back the shift that a solo result leaves on the list.
    _playerList->SetPosition({0.0f, 0.0f});
    for (std::size_t i = 0; i < seats.size(); ++i) {
        auto& cell = _playerList->AddChild<MatchResultPlayerCell>("Cell" + std::to_string(i));
        // Even positions go left, odd ones right, at -420 and 420. Position 3 lands at x 420, y
        // 117 - 117 * 1 = 0; position 4 opens the third row at x -420, y -117.
        const float x = (i % 2 == 0 ? -1.0f : 1.0f) * (MatchResultPlayerCell::Width + CellGapX) / 2.0f;
        const float y = RowPitch - RowPitch * static_cast<float>(i / 2);
        UI::Style::PlaceCentered(cell, {x, y}, {MatchResultPlayerCell::Width, MatchResultPlayerCell::Height});
        cell.SetPlayer(*seats[i], blue, withRankImage, withDetail);
        cell.SetOpacity(0.0f);
        // The cell owns the subscription to its own event, so the handler goes when the cell is
        // destroyed.
        cell.Own(cell.DetailClicked.Subscribe([this](const std::string& playerId) { OpenDetail(playerId); }));
        _cells.push_back(&cell);
    }
    auto list = NewSequence();
    if (solo) {
        list->Insert(0.0f, Tweens::MoveY(*_playerList, SoloListOffsetY, 1.0f));
    }
    // Cells at even positions 2j start j tenths of a second late; odd ones at once.
    for (std::size_t i = 0; i < _cells.size(); ++i) {
        // With five seats the left cells start at 0, 0.1 and 0.2 seconds, so the last fade ends at
        // 0.5. A solo list still takes a full second because of its move.
        const float start = i % 2 == 0 ? 0.1f * static_cast<float>(i / 2) : 0.0f;
        list->Insert(start, Tweens::Fade(*_cells[i], 1.0f, 0.3f));
    }
    // Added as one nested step, so the buttons wait for the slowest cell.
    sequence.Append(list);
}

void MatchResultView::AppendButtons(Sequence& sequence) {
    // ResetPositions left the button inactive and transparent, so it must be switched on before
    // its fade can be seen.
    sequence.AppendCallback([this] { _hideButton->SetActive(true); });
    sequence.Append(Tweens::Fade(*_buttonArea, 1.0f, 1.0f));
    sequence.Join(Tweens::Fade(*_hideButton, 1.0f, 1.0f));
}

void MatchResultView::OpenDetail(const std::string& playerId) {
    // A press before any result, or with an id that is not in the match, is silently ignored. The
    // seat is read from the stored match, so this works long after ShowResult has returned.
    if (!_match) {
        return;
    }
    const auto seat = _match->Players.find(playerId);
    if (seat == _match->Players.end()) {
        return;
    }
    _detailView->SetDetail(seat->second);
    _detailView->Show();
}

// Affects the cells that exist now, except the local player's. The choice is not remembered, so it
// must be applied again after a new list has been built.
void MatchResultView::SetPlayerNameEnabled(bool enabled, const std::string& myId) {
    for (auto* cell : _cells) {
        if (cell->PlayerId() != myId) {
            cell->SetNameEnabled(enabled);
        }
    }
}

void MatchResultView::SetNote(const std::string& text, bool isError) {
    // An empty text hides the note, so passing "" is the way to clear it.
    _noteText->SetActive(!text.empty());
    _noteText->SetText(text);
    _noteText->SetColor(isError ? WhitmoorColors::TwilightOrangeShadow() : WhitmoorColors::MidnightBlue9());
}

}  // namespace Whitmoor::Scripts::Match::Result
