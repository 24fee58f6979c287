/*
 * Shows a caption across the match screen: a main text, an optional smaller sub text under it, and
 * an offset shadow copy of each. There are two entrances, sliding in from the right and typing out
 * by character; Slid and Typed wrap them with a stay and an exit, and the public Show methods pick
 * the wording, colours and stay. Texts, colours and positions are set in callbacks inside the
 * sequences, so building one changes nothing on screen until it plays. All cut-ins share the same
 * four texts and one panel, so they have to play one after another.
 */
#include "Scripts/Match/UI/PhaseCutInView.h"

#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/Text.h"
#include "Platform/Engine/UI/Tweens.h"
#include "Scripts/Common/Shell/SoundManager.h"
#include "Scripts/Common/Shell/WhitmoorColors.h"
#include "Scripts/Match/UI/FittedText.h"
#include "Scripts/Match/UI/MatchUIStyle.h"

namespace Whitmoor::Scripts::Match::UI {

namespace Engine = Platform::Engine;
namespace Tweens = Platform::Engine::Tweens;
using Common::Shell::SEType;
using Common::Shell::SoundManager;
using Common::Shell::WhitmoorColors;
using Platform::Tween::Sequence;

namespace {

// Added to a text's position to place its shadow: a main text at (0, 40) has its shadow at (4,
// 36), slightly right and below.
constexpr glm::vec2 ShadowOffset{4.0f, -4.0f};
constexpr float MainTextY = 40.0f;

void PlayTyping() {
    // Without a sound manager the caption still types, only silently.
    if (auto* sound = SoundManager::Instance()) {
        sound->PlaySE(SEType::Typing);
    }
}

// Types a text out; unlike a reveal fixed when built, it counts the characters the text holds when
// it plays, since the cut-ins set their texts in callbacks. Ends showing the whole text.
std::shared_ptr<Tweens::FloatTween> TypeOut(Engine::Text& text, float duration) {
    // The tween may outlive the text, so it holds a weak reference and does nothing once the node
    // is gone.
    std::weak_ptr<Engine::Node> weak = text.Weak();
    auto tween = Tweens::FloatTween::FromTo(
        0.0f, 1.0f,
        [weak](const float& progress) {
            auto node = weak.lock();
            if (!node) {
                return;
            }
            auto& typed = static_cast<Engine::Text&>(*node);
            if (progress >= 1.0f) {
                // Lifting the limit, rather than setting it to the full count, leaves no cap
                // behind to cut a later, longer text.
                typed.SetRevealCount(std::nullopt);
                return;
            }
            const auto count = static_cast<float>(typed.CharacterCount());
            // Rounds down to whole characters: 10 characters at progress 0.35 show 3. The small
            // addition keeps a product that lands just under a whole number, such as 2.99999, from
            // losing a character.
            typed.SetRevealCount(static_cast<std::size_t>(std::floor(progress * count + 1e-4f)));
        },
        duration);
    // Characters appear at an even pace. The duration is fixed, so a longer text types faster.
    tween->SetEase(Platform::Tween::Ease::Linear);
    return tween;
}

// Day 3 gives "DAY3 " followed by the term; the trailing space is the separator. The term is
// looked up when the sequence is built, not when it plays.
std::string DayText(int day, const char* termKey) {
    return fmt::format("DAY{0} ", day) + Style::Term(termKey);
}

}  // namespace

PhaseCutInView::PhaseCutInView(std::string name) : FadeBaseView(std::move(name)) {
    Stretch();
    _background = &AddChild<Engine::Image>("Background");
    _background->Stretch();
    _background->SetColor(Engine::Color::Clear());
    // The background covers the whole view, so it must let presses through to what lies beneath.
    _background->SetBlocksPointer(false);

    _panel = &AddChild<Engine::Node>("Panel");
    _panel->SetAnchors({0.0f, 0.5f}, {1.0f, 0.5f});
    _panel->SetSize({0.0f, 300.0f});

    // A soft band keeps light text readable over a bright board.
    _band = &_panel->AddChild<Engine::Image>("Band");
    _band->Stretch();
    _band->SetColor(Engine::Color{0.0f, 0.0f, 0.0f, 0.35f});
    _band->SetBlocksPointer(false);

    // Every text is a single line, unwrapped, 100 units short of the canvas on each side. A text
    // and its shadow need the same sizes and height, or they would fit differently and drift
    // apart.
    auto makeText = [this](Engine::Node& parent, const char* name, float maxSize, float minSize,
                           glm::vec2 position, float height) {
        auto& text = parent.AddChild<FittedText>(name, maxSize, minSize);
        text.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        text.SetPosition(position);
        text.SetSize({CanvasWidth - 200.0f, height});
        Style::Centered(text, maxSize, true);
        text.SetWrap(false);
        return &text;
    };
    _mainShadow =
        makeText(*_panel, "MainTextShadow", 96.0f, 40.0f, glm::vec2(0.0f, 40.0f) + ShadowOffset, 130.0f);
    _mainText = makeText(*_panel, "MainText", 96.0f, 40.0f, {0.0f, 40.0f}, 130.0f);
    // The sub text and its shadow share a parent so that one opacity fades both together.
    _subGroup = &_panel->AddChild<Engine::Node>("Sub");
    _subGroup->Stretch();
    _subShadow =
        makeText(*_subGroup, "SubTextShadow", 52.0f, 26.0f, glm::vec2(0.0f, -78.0f) + ShadowOffset, 76.0f);
    _subText = makeText(*_subGroup, "SubText", 52.0f, 26.0f, {0.0f, -78.0f}, 76.0f);
    _subShadow->SetBold(false);
    _subText->SetBold(false);
}

void PhaseCutInView::Awake() {}

// Undoes whatever the previous cut-in left, even one stopped midway: a reveal limit from TypeIn or
// a transparent sub group from SlideIn would otherwise hide the next caption's text.
void PhaseCutInView::ClearTexts() {
    for (auto* text : {_mainText, _mainShadow, _subText, _subShadow}) {
        text->SetText({});
        text->SetRevealCount(std::nullopt);
    }
    _subGroup->SetOpacity(1.0f);
}

void PhaseCutInView::SetColors(const Color& textColor, const Color& shadowColor) {
    _mainText->SetColor(textColor);
    _subText->SetColor(textColor);
    _mainShadow->SetColor(shadowColor);
    _subShadow->SetColor(shadowColor);
}

void PhaseCutInView::SetMain(const std::string& text, bool withSub) {
    // Alone, the main text sits in the middle of the band; with a sub text, above it.
    const float y = withSub ? MainTextY : 0.0f;
    _mainText->SetPosition({0.0f, y});
    _mainShadow->SetPosition(glm::vec2(0.0f, y) + ShadowOffset);
    _mainText->SetText(text);
    _mainShadow->SetText(text);
}

void PhaseCutInView::SetSub(const std::string& text) {
    _subText->SetText(text);
    _subShadow->SetText(text);
}

// The reset comes first, then the view fades in with the panel still off to the right, then the
// panel slides to the centre and the sub text fades in last. The callbacks capture the texts and
// colours by value because they run after this call has returned.
std::shared_ptr<Sequence> PhaseCutInView::SlideIn(const std::string& mainText,
                                                  const std::optional<std::string>& subText,
                                                  const Color& textColor, const Color& shadowColor,
                                                  const Color& backgroundColor) {
    auto sequence = NewSequence();
    sequence->AppendCallback([this, backgroundColor] {
        ClearTexts();
        _background->SetColor(backgroundColor);
        // One full canvas width to the right, so the band is out of sight while the view fades in.
        _panel->SetPosition({CanvasWidth, 0.0f});
    });
    sequence->Append(FadeBaseView::Show());
    sequence->AppendCallback([this, mainText, subText, textColor, shadowColor] {
        SetMain(mainText, subText.has_value());
        SetColors(textColor, shadowColor);
        if (subText) {
            SetSub(*subText);
            // Stays transparent during the slide; the fade appended below brings it back to 1.
            _subGroup->SetOpacity(0.0f);
        }
    });
    sequence->Append(Tweens::MoveX(*_panel, 0.0f, SlideDuration));
    if (subText) {
        sequence->Append(Tweens::Fade(*_subGroup, 1.0f, SubTextFadeDuration));
    }
    PlayUnlessPlaced(sequence);
    return sequence;
}

// The view fades while the panel leaves to the left. The panel then returns to the centre unseen,
// and since that move takes another SlideDuration, steps appended after this sequence wait for it
// too.
std::shared_ptr<Sequence> PhaseCutInView::SlideOut() {
    auto sequence = NewSequence();
    sequence->Append(FadeBaseView::Hide());
    sequence->Join(Tweens::MoveX(*_panel, -CanvasWidth, SlideDuration));
    sequence->Append(Tweens::MoveX(*_panel, 0.0f, SlideDuration));
    PlayUnlessPlaced(sequence);
    return sequence;
}

// The panel is centred from the start and the main text types out first. A sub text follows only
// when the main one is complete, so it adds a second TypeDuration.
std::shared_ptr<Sequence> PhaseCutInView::TypeIn(const std::string& mainText,
                                                 const std::optional<std::string>& subText, bool playSound,
                                                 const Color& textColor, const Color& shadowColor,
                                                 const Color& backgroundColor) {
    auto sequence = NewSequence();
    sequence->AppendCallback([this, backgroundColor] {
        ClearTexts();
        _background->SetColor(backgroundColor);
        _panel->SetPosition({0.0f, 0.0f});
    });
    sequence->Append(FadeBaseView::Show());
    sequence->AppendCallback(
        [this, mainText, hasSub = subText.has_value(), textColor, shadowColor, playSound] {
            SetColors(textColor, shadowColor);
            if (playSound) {
                PlayTyping();
            }
            // The main text takes its raised place at once if a sub text is coming, so it doesn't
            // jump when that one starts.
            SetMain(mainText, hasSub);
            // Set in the same callback as the text, so the full caption never flashes before the
            // typing begins.
            _mainText->SetRevealCount(0);
            _mainShadow->SetRevealCount(0);
        });
    sequence->Append(TypeOut(*_mainText, TypeDuration));
    // Joined with the same text and duration, so the shadow reveals the same characters in step.
    sequence->Join(TypeOut(*_mainShadow, TypeDuration));
    if (subText) {
        sequence->AppendCallback([this, subText, playSound] {
            if (playSound) {
                PlayTyping();
            }
            SetSub(*subText);
            _subText->SetRevealCount(0);
            _subShadow->SetRevealCount(0);
        });
        sequence->Append(TypeOut(*_subText, TypeDuration));
        sequence->Join(TypeOut(*_subShadow, TypeDuration));
    }
    PlayUnlessPlaced(sequence);
    return sequence;
}

// The text, shadow and background colours of one cut-in.
struct CutInColors {
    PhaseCutInView::Color text;
    PhaseCutInView::Color shadow;
    PhaseCutInView::Color background;
};

namespace {

CutInColors MidnightBlue() {
    return {WhitmoorColors::MidnightBlue9(), WhitmoorColors::MidnightBlueShadow(),
            WhitmoorColors::PhaseCutInDarkBg()};
}

// The background is left to the caller because cut-ins in this colour differ: clear, black or the
// dark one.
CutInColors TwilightOrange(const PhaseCutInView::Color& background) {
    return {WhitmoorColors::TwilightOrange3(), WhitmoorColors::TwilightOrangeShadow(), background};
}

}  // namespace

std::shared_ptr<Sequence> PhaseCutInView::Slid(const std::string& mainText,
                                               const std::optional<std::string>& subText,
                                               const CutInColors& colors) {
    auto whole = NewSequence();
    whole->Append(SlideIn(mainText, subText, colors.text, colors.shadow, colors.background));
    whole->AppendInterval(StayDuration);
    whole->Append(SlideOut());
    PlayUnlessPlaced(whole);
    return whole;
}

// Without a stay the caption remains after typing and the caller has to hide it. A stay of 0 is
// still a stay: the test is for presence, so the caption hides right after typing.
std::shared_ptr<Sequence> PhaseCutInView::Typed(const std::string& mainText,
                                                const std::optional<std::string>& subText, bool playSound,
                                                const CutInColors& colors, std::optional<float> stay) {
    auto whole = NewSequence();
    whole->Append(TypeIn(mainText, subText, playSound, colors.text, colors.shadow, colors.background));
    if (stay) {
        whole->AppendInterval(*stay);
        whole->Append(Hide());
    }
    PlayUnlessPlaced(whole);
    return whole;
}

std::shared_ptr<Sequence> PhaseCutInView::ShowStartInvestigation(int day) {
    return Slid(DayText(day, "Whitmoor/MatchPhaseCutInStartInvestigation"), std::nullopt, MidnightBlue());
}

// No stay is given, so this caption remains up until it is hidden from outside.
std::shared_ptr<Sequence> PhaseCutInView::ShowNightNotJack(int day) {
    return Typed(DayText(day, "Whitmoor/MatchPhaseCutInNight"),
                 Style::Term("Whitmoor/MatchPhaseCutInJackIsInAction"), true, TwilightOrange(Color::Clear()),
                 std::nullopt);
}

std::shared_ptr<Sequence> PhaseCutInView::ShowNightJackCanAct(int day, bool isReplay) {
    std::optional<std::string> sub;
    // A replay gets the main text alone, which centres it in the band and shortens the typing by
    // one TypeDuration.
    if (!isReplay) {
        sub = Style::Term("Whitmoor/MatchPhaseCutInJackCommitsCrime");
    }
    return Typed(DayText(day, "Whitmoor/MatchPhaseCutInNight"), sub, true, TwilightOrange(Color::Clear()),
                 NightJackStayDuration);
}

// The delay counts from the end of typing, after both texts are out, and the fade-out follows it.
std::shared_ptr<Sequence> PhaseCutInView::ShowNightJackCannotAct(int day, float delaySeconds) {
    return Typed(DayText(day, "Whitmoor/MatchPhaseCutInNight"),
                 Style::Term("Whitmoor/MatchPhaseCutInCantCommitCrime"), true, TwilightOrange(Color::Clear()),
                 delaySeconds);
}

std::shared_ptr<Sequence> PhaseCutInView::ShowReportLastNight() {
    return Typed(Style::Term("Whitmoor/MatchPhaseCutInReportLastNight"), std::nullopt, true,
                 TwilightOrange(Color::Black()), StayDuration);
}

std::shared_ptr<Sequence> PhaseCutInView::ShowNoCrime() {
    return Typed(Style::Term("Whitmoor/MatchPhaseCutInNoCrimeCommitted"), std::nullopt, true, MidnightBlue(),
                 StayDuration);
}

std::shared_ptr<Sequence> PhaseCutInView::ShowProvisionalVote() {
    return Slid(Style::Term("Whitmoor/MatchPhaseCutInProvisionalVote"), std::nullopt, MidnightBlue());
}

std::shared_ptr<Sequence> PhaseCutInView::ShowFinalVote() {
    return Slid(Style::Term("Whitmoor/MatchPhaseCutInFinalVote"), std::nullopt, MidnightBlue());
}

// Types without sound and has no stay, so it remains up until hidden from outside.
std::shared_ptr<Sequence> PhaseCutInView::ShowWaitingFinalVotes() {
    return Typed(Style::Term("Whitmoor/MatchPhaseCutInWaitingFinalVotes"), std::nullopt, false,
                 TwilightOrange(WhitmoorColors::PhaseCutInDarkBg()), std::nullopt);
}

// The one sliding cut-in with a sub text, which fades in once the band has arrived.
std::shared_ptr<Sequence> PhaseCutInView::ShowEndFinalVote() {
    return Slid(Style::Term("Whitmoor/MatchPhaseCutInEndFinalVote"),
                Style::Term("Whitmoor/MatchPhaseCutInVoteResult"), MidnightBlue());
}

}  // namespace Whitmoor::Scripts::Match::UI
