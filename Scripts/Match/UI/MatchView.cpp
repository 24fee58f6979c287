/*
 * Assembles the match screen and offers its operations to the calling code: rebuilding players,
 * sliding panels, placing vote buttons, and showing portraits, the newspaper and replay controls.
 * Build creates the fixed nodes in the constructor and Awake gives them sprites and texts, while
 * SetPlayers creates the panels and vote buttons that belong to one set of players. Later calls
 * find these by player id and pass the work on to them. Clicks leave as events. Most animated
 * operations return a sequence, and changes that must wait for playback sit in its callbacks.
 */
#include "Scripts/Match/UI/MatchView.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/Text.h"
#include "Platform/Engine/UI/Tweens.h"
#include "Scripts/Common/Shell/SoundManager.h"
#include "Scripts/Common/Shell/WhitmoorColors.h"
#include "Scripts/Match/UI/ConfirmView.h"
#include "Scripts/Match/UI/FittedText.h"
#include "Scripts/Match/UI/MatchPlayerView.h"
#include "Scripts/Match/UI/MatchUIStyle.h"
#include "Scripts/Match/UI/PhaseCutInView.h"
#include "Scripts/Match/UI/PhaseView.h"
#include "Scripts/Match/UI/TurnView.h"
#include "Scripts/Match/UI/UnveilIdentityView.h"
#include "Scripts/Match/UI/ViewSequence.h"
#include "Scripts/Match/UI/VoteView.h"

namespace Whitmoor::Scripts::Match::UI {

namespace Engine = Platform::Engine;
namespace Tweens = Platform::Engine::Tweens;
using Common::Constants;
using Common::Shell::SEType;
using Common::Shell::SoundManager;
using Common::Shell::WhitmoorColors;
using Platform::Tween::Ease;
using Platform::Tween::Sequence;

namespace {

constexpr float CanvasWidth = 1920.0f;
constexpr float CanvasHeight = 1080.0f;
constexpr float PlayerAreaTop = -112.0f;
// Each row is the panel's height of 118 plus a gap of 6.
constexpr float PlayerRowHeight = 124.0f;
// The panel and the final-vote row beside it.
constexpr float PlayerAreaWidth = MatchPlayerView::Width + 230.0f;
constexpr glm::vec2 SkipButtonSize{280.0f, 104.0f};
constexpr glm::vec2 PortraitSize{112.0f, 140.0f};
constexpr float NewsPaperStartScale = 3.0f;
constexpr float NewsPaperInDuration = 1.5f;
constexpr float NewsPaperStay = 3.0f;
constexpr float NewsPaperOutDuration = 0.5f;

// Sets only colours and the label's style. The rounded sprite needs a context, so RoundButton adds
// it from Awake.
Engine::Button& MakeButton(Engine::Node& parent, const char* name, const Engine::Color& fill,
                           const Engine::Color& textColor) {
    auto& button = parent.AddChild<Engine::Button>(name);
    button.Background().SetColor(fill);
    auto& label = button.AddChild<FittedText>("Label", 40.0f, 18.0f);
    label.Stretch({16, 6, 16, 6});
    Style::Centered(label, 40.0f, true);
    label.SetWrap(false);
    label.SetColor(textColor);
    return button;
}

void RoundButton(Engine::Node& owner, Engine::Button& button, float radius) {
    button.Background().SetSprite(Style::Rounded(owner, radius));
    button.Background().SetType(Engine::ImageType::Sliced);
}

void SetButtonText(Engine::Button& button, const std::string& text) {
    // Finds the child by the name MakeButton gave it; renaming the label there would leave the
    // buttons without text.
    if (auto* label = button.FindAs<Engine::Text>("Label")) {
        label->SetText(text);
    }
}

}  // namespace

MatchView::MatchView(std::string name) : Node(std::move(name)) {
    Stretch();
    // The nodes exist as soon as the constructor returns, so other methods can use the pointers
    // without a null test, even before Awake.
    Build();
}

void MatchView::Build() {
    // Draw order: portraits and vote buttons over the board, the players, then the banners and
    // pop-ups over everything.
    auto portrait = [this](const char* name) {
        auto& frame = AddChild<Engine::Image>(name);
        // Anchored at the bottom-left corner and left without a position; the portrait position
        // setters place each frame later from a canvas point.
        frame.SetAnchor({0.0f, 0.0f});
        frame.SetSize(PortraitSize);
        // Neither the frame nor its picture takes the pointer, so clicks reach whatever lies under
        // a portrait.
        frame.SetBlocksPointer(false);
        auto& picture = frame.AddChild<Engine::Image>("Picture");
        picture.Stretch({6, 6, 6, 6});
        picture.SetBlocksPointer(false);
        frame.SetOpacity(0.0f);
        frame.SetActive(false);
        return &frame;
    };
    _jackPortrait = portrait("JackPortrait");
    _maniacPortrait = portrait("ManiacPortrait");

    _voteArea = &AddChild<Engine::Node>("VoteArea");
    _voteArea->Stretch();

    _playerArea = &AddChild<Engine::Node>("PlayerArea");
    Style::Place(*_playerArea, {0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, PlayerAreaTop},
                 {PlayerAreaWidth, PlayerRowHeight * 6.0f});

    _emotionArea = &AddChild<Engine::Node>("EmotionArea");
    // The whole screen: the stamp balloons stand by the tokens, the chooser at the right edge.
    _emotionArea->Stretch();
    _emotionArea->SetActive(false);

    _phase = &AddChild<PhaseView>("PhaseView");

    // The skip button slides in from beyond the right edge.
    auto& skipHolder = AddChild<Engine::Node>("SkipButtonHolder");
    // The holder spans from 480 to 100 units left of the screen's right edge. The button slides
    // inside it, so its x positions are measured from the holder's left edge and not from the
    // screen.
    Style::Place(skipHolder, {1.0f, 0.0f}, {0.0f, 0.0f}, {-(SkipButtonSize.x + 100.0f + 100.0f), 64.0f},
                 {SkipButtonSize.x + 100.0f, SkipButtonSize.y});
    _skipButton = &MakeButton(skipHolder, "SkipButton", WhitmoorColors::TwilightOrange3(),
                              WhitmoorColors::MidnightBlue0());
    Style::Place(*_skipButton, {0.0f, 0.5f}, {0.0f, 0.5f}, {SkipButtonHiddenX, 0.0f}, SkipButtonSize);
    _skipButton->SetActive(false);
    _skipButton->Own(_skipButton->Clicked.Subscribe([this] {
        // The event is raised only while the button is interactable, so listeners need not test
        // that themselves.
        if (_skipButton->Interactable()) {
            SkipClicked.Invoke();
        }
    }));

    // Replay: the step buttons and their counter at the bottom centre, the title button top right.
    _replayArea = &AddChild<Engine::Node>("ReplayArea");
    // In the 620-wide strip the two buttons take 150 at each end and the counter 280 in the
    // middle, which leaves a gap of 20 on either side of the counter.
    Style::Place(*_replayArea, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 40.0f}, {620.0f, 110.0f});
    _replayPrevious = &MakeButton(*_replayArea, "ReplayPrevious", WhitmoorColors::MidnightBlue7(),
                                  WhitmoorColors::MidnightBlue9());
    Style::Place(*_replayPrevious, {0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.0f}, {150.0f, 100.0f});
    _replayNext = &MakeButton(*_replayArea, "ReplayNext", WhitmoorColors::MidnightBlue7(),
                              WhitmoorColors::MidnightBlue9());
    Style::Place(*_replayNext, {1.0f, 0.5f}, {1.0f, 0.5f}, {0.0f, 0.0f}, {150.0f, 100.0f});
    auto& counterBack = _replayArea->AddChild<Engine::Image>("CounterBackground");
    Style::PlaceCentered(counterBack, {0.0f, 0.0f}, {280.0f, 90.0f});
    counterBack.SetColor(WhitmoorColors::MidnightBlue0Alpha70());
    counterBack.SetBlocksPointer(false);
    _replayStepText = &_replayArea->AddChild<FittedText>("ReplayStep", 48.0f, 24.0f);
    Style::PlaceCentered(*_replayStepText, {0.0f, 0.0f}, {260.0f, 80.0f});
    Style::Centered(*_replayStepText, 48.0f, true);
    _replayStepText->SetWrap(false);
    _replayStepText->SetColor(WhitmoorColors::MidnightBlue9());
    _replayPrevious->Own(_replayPrevious->Clicked.Subscribe([this] {
        if (_replayPrevious->Interactable()) {
            ReplayPreviousClicked.Invoke();
        }
    }));
    _replayNext->Own(_replayNext->Clicked.Subscribe([this] {
        if (_replayNext->Interactable()) {
            ReplayNextClicked.Invoke();
        }
    }));
    _titleButton =
        &MakeButton(*this, "TitleButton", WhitmoorColors::MidnightBlue7(), WhitmoorColors::MidnightBlue9());
    Style::Place(*_titleButton, {1.0f, 1.0f}, {1.0f, 1.0f}, {-28.0f, -28.0f}, {320.0f, 90.0f});
    _titleButton->Own(_titleButton->Clicked.Subscribe([this] {
        if (_titleButton->Interactable()) {
            TitleClicked.Invoke();
        }
    }));
    // Replay controls start hidden; SetMatchType turns them on for a replay.
    _replayArea->SetActive(false);
    _titleButton->SetActive(false);

    _newsPaper = &AddChild<Engine::Image>("NewsPaper");
    // Anchored to the top edge but pivoted at its own centre, so it scales and spins about its
    // middle while its y is measured from the top of the screen.
    Style::Place(*_newsPaper, {0.5f, 1.0f}, {0.5f, 0.5f}, {0.0f, NewsPaperHiddenY}, {832.0f, 640.0f});
    _newsPaper->SetBlocksPointer(false);
    _newsPaper->SetPreserveAspect(true);
    _newsPaper->SetActive(false);

    _turn = &AddChild<TurnView>("TurnView");
    _cutIn = &AddChild<PhaseCutInView>("PhaseCutInView");
    _unveil = &AddChild<UnveilIdentityView>("UnveilIdentityView");
    // Added last, so the confirmation lies over the other pop-ups too.
    _confirm = &AddChild<ConfirmView>("ConfirmView");
}

void MatchView::Awake() {
    for (auto* frame : {_jackPortrait, _maniacPortrait}) {
        frame->SetSprite(Style::Rounded(*this, 16.0f));
        frame->SetType(Engine::ImageType::Sliced);
    }
    if (auto* picture = _jackPortrait->FindAs<Engine::Image>("Picture")) {
        picture->SetSprite(Style::Picture(*this, "Sprites/Match/Portraits", "portrait_jack"));
    }
    if (auto* picture = _maniacPortrait->FindAs<Engine::Image>("Picture")) {
        picture->SetSprite(Style::Picture(*this, "Sprites/Match/Portraits", "portrait_maniac"));
    }
    _newsPaper->SetSprite(Style::Picture(*this, "Sprites/Match", "newspaper"));
    RoundButton(*this, *_skipButton, 30.0f);
    RoundButton(*this, *_replayPrevious, 24.0f);
    RoundButton(*this, *_replayNext, 24.0f);
    RoundButton(*this, *_titleButton, 24.0f);
    if (auto* counter = _replayArea->FindAs<Engine::Image>("CounterBackground")) {
        counter->SetSprite(Style::Rounded(*this, 24.0f));
        counter->SetType(Engine::ImageType::Sliced);
    }
    // The terms are looked up once here, so these labels keep their words until they are set
    // again.
    SetButtonText(*_skipButton, Style::Term("Whitmoor/MatchSkipButton"));
    SetButtonText(*_replayPrevious, "\xE2\x97\x80");  // U+25C0, a left-pointing triangle
    SetButtonText(*_replayNext, "\xE2\x96\xB6");      // U+25B6, a right-pointing triangle
    SetButtonText(*_titleButton, Style::Term("Whitmoor/MatchReplayTitleButton"));
}

// Switches both ways, so a view used for a replay can go back to a normal match. The arrows also
// have a switch of their own in SetReplayButtonsVisible.
void MatchView::SetMatchType(Constants::MatchType type) {
    const bool replay = type == Constants::MatchType::Replay;
    _replayArea->SetActive(replay);
    _titleButton->SetActive(replay);
}

glm::vec2 MatchView::PlayerViewPosition(int order) const {
    // Rows hang down from the top of the player area: order 0 sits at 0, order 1 at -124 and order
    // 2 at -248.
    return {0.0f, -PlayerRowHeight * static_cast<float>(order)};
}

// Throws away the panels and vote buttons of the previous players and builds new ones. Pointers
// obtained earlier from PlayerViewOf or VoteViewOf are invalid afterwards, and votes and memos
// held by the old views are gone.
void MatchView::SetPlayers(const Players& players, const std::string& myId, Constants::MatchType type) {
    for (auto* view : _playerViews) {
        if (view != nullptr) {
            view->DestroyImmediate();
        }
    }
    for (auto& [id, view] : _voteViews) {
        view->DestroyImmediate();
    }
    // The old views were destroyed above, so both containers must drop their pointers before
    // anything looks a player up.
    _playerViews.assign(players.size(), nullptr);
    _voteViews.clear();
    // The height follows the number of players, which is what MoveCenterPlayers uses to centre the
    // group.
    _playerArea->SetSize({PlayerAreaWidth, PlayerRowHeight * static_cast<float>(players.size())});

    for (const auto& [id, player] : players) {
        auto& view = _playerArea->AddChild<MatchPlayerView>("MatchPlayerView" + std::to_string(player.Order));
        view.SetAnchor({0.0f, 1.0f});
        view.SetPivot({0.0f, 1.0f});
        view.SetPosition(PlayerViewPosition(player.Order));
        view.SetPlayer(player, myId, type);
        // Panels are stored by seat order and not by the map's key order. With three players of
        // orders 0, 2 and 5, the first two fill slots 0 and 2, the third is appended, and slot 1
        // stays null until the clean-up below.
        if (player.Order >= 0 && static_cast<std::size_t>(player.Order) < _playerViews.size()) {
            _playerViews[static_cast<std::size_t>(player.Order)] = &view;
        } else {
            _playerViews.push_back(&view);
        }

        auto& vote = _voteArea->AddChild<VoteView>("VoteView" + std::to_string(player.Order));
        // The bottom-left anchor lets ShowVoteButtons set a canvas point directly as the button's
        // position.
        vote.SetAnchor({0.0f, 0.0f});
        vote.SetPlayer(player);
        // Buttons start hidden and disabled; showing them and letting them be clicked are two
        // separate later steps.
        vote.SetInteractableImmediate(false);
        vote.SetActive(false);
        vote.Own(
            vote.Clicked.Subscribe([this](const std::string& playerId) { VoteClicked.Invoke(playerId); }));
        _voteViews[id] = &vote;
    }
    // The loops and the lookup by id use these pointers without a null test, so the gaps must go.
    // Afterwards an index may no longer equal a player's order.
    std::erase(_playerViews, nullptr);
}

// Compares ids because the position in the list need not match the seat. Returns null for an
// unknown id, which callers have to test.
MatchPlayerView* MatchView::PlayerViewOf(const std::string& playerId) const {
    const auto found =
        std::find_if(_playerViews.begin(), _playerViews.end(),
                     [&](const MatchPlayerView* view) { return view->PlayerId() == playerId; });
    return found == _playerViews.end() ? nullptr : *found;
}

VoteView* MatchView::VoteViewOf(const std::string& playerId) const {
    const auto found = _voteViews.find(playerId);
    return found == _voteViews.end() ? nullptr : found->second;
}

std::shared_ptr<Sequence> MatchView::ChangePlayer(const Players& players, const std::string& turnPlayerId) {
    auto sequence = ViewSequence::CreateReturned(*this);
    for (auto* view : _playerViews) {
        const bool known = players.contains(view->PlayerId());
        // Inserting at time 0 makes the panels move together. One slides out while the rest slide
        // back and hide their timers; a turn id that matches no panel sends all of them back.
        sequence->Insert(0.0f, view->SetTurnAnimation(known && view->PlayerId() == turnPlayerId));
    }
    return sequence;
}

std::shared_ptr<Sequence> MatchView::MoveLeftAllPlayers() {
    auto sequence = ViewSequence::CreateReturned(*this);
    for (auto* view : _playerViews) {
        // The same slide back that ChangePlayer gives to players who are not on turn, so the
        // timers are hidden here too.
        sequence->Insert(0.0f, view->SetTurnAnimation(false));
    }
    return sequence;
}

std::shared_ptr<Sequence> MatchView::MoveRightAllPlayers() {
    auto sequence = ViewSequence::CreateReturned(*this);
    for (auto* view : _playerViews) {
        // Brings the panels out together without starting a timer, since the slide itself does not
        // show one.
        sequence->Insert(0.0f, view->SetTurnAnimation(true));
    }
    return sequence;
}

void MatchView::SetTimeLeft(const Entities::MatchPlayerEntity& player, float seconds) {
    // A player without a panel is skipped, so an update that arrives before SetPlayers does no
    // harm.
    if (auto* view = PlayerViewOf(player.PlayerId)) {
        view->SetTimer(seconds);
    }
}

void MatchView::SetConnectionStatus(const Entities::MatchPlayerEntity& player, bool unstable,
                                    bool disconnected) {
    if (auto* view = PlayerViewOf(player.PlayerId)) {
        view->SetStatus(player, unstable, disconnected);
    }
}

std::shared_ptr<Sequence> MatchView::ShowSkipButton(bool interactable) {
    auto sequence = ViewSequence::CreateReturned(*this);
    sequence->AppendCallback([this, interactable] {
        // Activated when the sequence reaches this step, before the slide, so the button is
        // visible as it comes in. OutBack carries it slightly past its place and lets it settle.
        _skipButton->SetActive(true);
        _skipButton->SetInteractable(interactable);
    });
    sequence->Append(
        Tweens::MoveX(*_skipButton, SkipButtonShownX, SkipButtonDuration)->SetEase(Ease::OutBack));
    return sequence;
}

std::shared_ptr<Sequence> MatchView::HideSkipButton() {
    auto sequence = ViewSequence::CreateReturned(*this);
    sequence->Append(Tweens::MoveX(*_skipButton, SkipButtonHiddenX, SkipButtonDuration));
    // The button keeps its interactable state while it slides out and is deactivated only at the
    // end.
    sequence->AppendCallback([this] { _skipButton->SetActive(false); });
    return sequence;
}

// Places and shows a button for each token that has one; the others are left as they are.
// Positions are worked out once, so call it again if the tokens or panels move. Being shown does
// not make a button clickable: SetInteractableVoteButtons does that.
void MatchView::ShowVoteButtons(const std::map<std::string, TokenScreenAnchors>& tokenAnchors, int maxPosZ) {
    // The panels with their final-vote rows, where they stand now.
    const Engine::Rect panels = _playerArea->Geometry().WorldBounds();
    const Engine::Rect screen = _voteArea->Geometry().WorldBounds();
    for (const auto& [playerId, anchors] : tokenAnchors) {
        auto* vote = VoteViewOf(playerId);
        if (vote == nullptr) {
            continue;
        }
        // Above the figure's head, never on it: a row further forward keeps its button lower, so
        // that it stays off the tokens standing behind.
        const float clearance = anchors.PosZ == maxPosZ       ? VoteClearanceBackRow
                                : anchors.PosZ == maxPosZ - 1 ? VoteClearanceMiddleRow
                                                              : VoteClearanceFrontRows;
        glm::vec2 point = anchors.Top + glm::vec2(0.0f, clearance);
        const glm::vec2 size = vote->Size();
        // The point is the middle of the button's bottom edge, so its full height is taken off the
        // screen's top edge along with the margin.
        point.y = std::min(point.y, screen.y + screen.height - VoteScreenMargin - size.y);
        // The height check comes after the clamp because the clamp may lower a button into the
        // panels' range. Horizontally, only the panels' right edge matters, so a button lying
        // further left counts as overlapping too.
        const bool overPanels = point.x - size.x / 2.0f < panels.x + panels.width &&
                                point.y < panels.y + panels.height && point.y + size.y > panels.y;
        if (overPanels) {
            // Half the width is added because x is the button's centre. If the panels end at 660
            // and a button is 200 wide, its centre goes to 760 plus the margin.
            point.x = panels.x + panels.width + size.x / 2.0f + VoteScreenMargin;
        }
        vote->SetPosition(point);
        vote->SetActive(true);
    }
}

std::shared_ptr<Sequence> MatchView::SetInteractableVoteButtons(bool interactable, const std::string& myId) {
    auto sequence = ViewSequence::CreateReturned(*this);
    for (auto& [playerId, vote] : _voteViews) {
        // The local player's own button stays disabled even when the others are enabled, so nobody
        // can vote for themselves here.
        sequence->Insert(0.0f, vote->SetInteractable(interactable && playerId != myId));
    }
    return sequence;
}

void MatchView::RemoveAllProvisionalVote() {
    for (auto& [playerId, vote] : _voteViews) {
        // Clears the voters from the buttons only; final votes are kept by the player panels and
        // stay.
        vote->RemoveAllVoter();
    }
}

std::shared_ptr<Sequence> MatchView::ProvisionalVote(const Entities::MatchPlayerEntity& voter,
                                                     const Entities::MatchPlayerEntity& voted, bool animate) {
    if (auto* vote = VoteViewOf(voted.PlayerId)) {
        return vote->SetVoter(voter, animate);
    }
    // An unknown player gives an empty sequence and not null, so the caller can chain the result
    // without a test.
    return ViewSequence::CreateReturned(*this);
}

std::shared_ptr<Sequence> MatchView::FinalVote(const Entities::MatchPlayerEntity& voter,
                                               const Entities::MatchPlayerEntity& voted) {
    if (auto* view = PlayerViewOf(voted.PlayerId)) {
        // Unlike a provisional vote, this mark goes on the voted player's panel, where it stays
        // until the panels are rebuilt.
        return view->SetVoter(voter);
    }
    return ViewSequence::CreateReturned(*this);
}

void MatchView::HideVoteButtons() {
    for (auto& [playerId, vote] : _voteViews) {
        // Hides the buttons without clearing their voters; RemoveAllProvisionalVote does that.
        vote->SetActive(false);
    }
}

std::shared_ptr<Sequence> MatchView::FadeOutPlayers() {
    auto sequence = ViewSequence::CreateReturned(*this);
    // Only the opacity changes and the area stays active, so ShowPlayers can bring the panels back
    // by resetting it.
    sequence->Append(Tweens::Fade(*_playerArea, 0.0f, PlayersFadeDuration));
    return sequence;
}

void MatchView::ShowPlayers() {
    _playerArea->SetOpacity(1.0f);
}

std::shared_ptr<Sequence> MatchView::MoveCenterPlayers() {
    // The panels at their turn place with their vote rows, centred on the screen.
    const float height = _playerArea->Size().y;
    // The area hangs from the top-left corner, so its y is negative. It is 660 wide, which gives
    // an x of 630; with six players it is 744 high, which gives a y of -168.
    const glm::vec2 centre{(CanvasWidth - PlayerAreaWidth) / 2.0f, -(CanvasHeight - height) / 2.0f};
    auto sequence = ViewSequence::CreateReturned(*this);
    sequence->Append(Tweens::Move(*_playerArea, centre, PlayersMoveDuration)->SetEase(Ease::OutCubic));
    return sequence;
}

std::shared_ptr<Sequence> MatchView::MoveLeftPlayers() {
    auto sequence = ViewSequence::CreateReturned(*this);
    sequence->Append(
        Tweens::Move(*_playerArea, {0.0f, PlayerAreaTop}, PlayersMoveDuration)->SetEase(Ease::OutCubic));
    return sequence;
}

std::shared_ptr<Sequence> MatchView::UnveilIdentity(const Entities::MatchPlayerEntity& player) {
    auto sequence = ViewSequence::CreateReturned(*this);
    sequence->Append(_unveil->ShowIdentity(player));
    // Holds the unveiled identity for one second between the end of its showing and the start of
    // its hiding.
    sequence->AppendInterval(1.0f);
    sequence->Append(_unveil->Hide());
    return sequence;
}

std::shared_ptr<Sequence> MatchView::ShowIdentities(const Players& players) {
    auto sequence = ViewSequence::CreateReturned(*this);
    for (const auto& [id, player] : players) {
        // The player is captured by value, and the panel is looked up only when the callback runs,
        // so panels rebuilt in the meantime are still found. With no interval between the
        // callbacks, the identities appear together.
        sequence->AppendCallback([this, player] {
            if (auto* view = PlayerViewOf(player.PlayerId)) {
                view->SetIdentity(player);
            }
        });
    }
    return sequence;
}

std::shared_ptr<Sequence> MatchView::ShowNewsPaper() {
    auto sequence = ViewSequence::CreateReturned(*this);
    // Each property is put back to its starting value, because an earlier showing leaves the paper
    // transparent, turned and above its resting place.
    sequence->AppendCallback([this] {
        _newsPaper->SetActive(true);
        _newsPaper->SetOpacity(0.0f);
        _newsPaper->SetPosition({0.0f, NewsPaperShownY});
        _newsPaper->SetScale(NewsPaperStartScale);
        _newsPaper->SetRotation({0.0f, 0.0f, 0.0f});
        // The sound is optional: without a sound manager the animation runs silently.
        if (auto* sound = SoundManager::Instance()) {
            sound->PlaySE(SEType::HorrorPiano);
        }
    });
    sequence->Append(Tweens::Fade(*_newsPaper, 1.0f, NewsPaperInDuration));
    sequence->Join(Tweens::Scale(*_newsPaper, 1.0f, NewsPaperInDuration));
    // One full turn and 5 degrees more, so the paper spins in and comes to rest slightly tilted.
    sequence->Join(Tweens::Rotate(*_newsPaper, {0.0f, 0.0f, -365.0f}, NewsPaperInDuration));
    // The paper takes 1.5 s to arrive, stays for 3 s and leaves in 0.5 s, so the sequence lasts 5
    // s.
    sequence->AppendInterval(NewsPaperStay);
    sequence->Append(Tweens::MoveY(*_newsPaper, NewsPaperHiddenY, NewsPaperOutDuration));
    sequence->Join(Tweens::Fade(*_newsPaper, 0.0f, NewsPaperOutDuration));
    sequence->AppendCallback([this] { _newsPaper->SetActive(false); });
    return sequence;
}

void MatchView::SetReplaySteps(int step, int total) {
    _replayStepText->SetText(fmt::format("{0}/{1}", step, total));
}

void MatchView::SetReplayButtonsInteractable(bool previous, bool next) {
    _replayPrevious->SetInteractable(previous);
    _replayNext->SetInteractable(next);
}

void MatchView::SetReplayButtonsVisible(bool visible) {
    // Only the arrows are switched; the step counter between them stays as it is.
    _replayPrevious->SetActive(visible);
    _replayNext->SetActive(visible);
}

std::shared_ptr<Sequence> MatchView::ShowJackAndManiacImage(const Players& players) {
    auto sequence = ViewSequence::CreateReturned(*this);
    // Both portraits appear together.
    for (const auto& [id, player] : players) {
        // Players who are neither Jack nor Maniacs have no portrait and are passed over, so the
        // sequence is empty when nobody matches.
        Engine::Image* portrait = player.Identity == "Jack"      ? _jackPortrait
                                  : player.Identity == "Maniacs" ? _maniacPortrait
                                                                 : nullptr;
        if (portrait == nullptr) {
            continue;
        }
        // The callback runs after this loop has ended, so the order is copied and no reference to
        // the player is kept.
        const int order = player.Order;
        // The frame takes the seat colour and starts transparent, so the fade inserted at the same
        // time begins from nothing. Its position is not set here and has to come from the portrait
        // position setters.
        sequence->InsertCallback(0.0f, [portrait, order] {
            portrait->SetColor(WhitmoorColors::GetPlayerColor(order));
            portrait->SetOpacity(0.0f);
            portrait->SetActive(true);
        });
        sequence->Insert(0.0f, Tweens::Fade(*portrait, 1.0f, PortraitFadeDuration));
    }
    return sequence;
}

void MatchView::SetJackPortraitPosition(glm::vec2 canvasPoint) {
    // Takes a point in canvas space, so the caller converts a token's place on the board first.
    _jackPortrait->SetWorldPosition(canvasPoint);
}

void MatchView::SetManiacPortraitPosition(glm::vec2 canvasPoint) {
    _maniacPortrait->SetWorldPosition(canvasPoint);
}

void MatchView::SetEmotionAreaVisible(bool visible) {
    // Build leaves this area inactive, so nothing added to it is seen until it is switched on
    // here.
    _emotionArea->SetActive(visible);
}

}  // namespace Whitmoor::Scripts::Match::UI
