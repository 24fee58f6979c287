#pragma once
// The full-width band that announces a phase: a main text and an optional sub text with their
// shadows on a coloured background, brought in by sliding or by typing. The named cut-ins of the
// match (start of investigation, night, report, votes...) each return their whole presentation,
// including the pause and the way out, or staying up where the match waits. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "Platform/Engine/Core/Color.h"
#include "Platform/Tween/Sequence.h"
#include "Scripts/Common/UI/FadeBaseView.h"

namespace Whitmoor::Platform::Engine {
class Image;
class Text;
}  // namespace Whitmoor::Platform::Engine

namespace Whitmoor::Scripts::Match::UI {

struct CutInColors;

class PhaseCutInView : public Scripts::Common::UI::FadeBaseView {
public:
    using Color = Platform::Engine::Color;

    static constexpr float CanvasWidth = 1920.0f;
    static constexpr float SlideDuration = 0.5f;
    static constexpr float SubTextFadeDuration = 0.5f;
    static constexpr float TypeDuration = 1.0f;
    static constexpr float StayDuration = 2.0f;
    static constexpr float NightJackStayDuration = 1.5f;

    explicit PhaseCutInView(std::string name = "PhaseCutInView");

    // Fades in with the panel sliding in from the right; the sub text fades in.
    std::shared_ptr<Platform::Tween::Sequence> SlideIn(const std::string& mainText,
                                                       const std::optional<std::string>& subText,
                                                       const Color& textColor, const Color& shadowColor,
                                                       const Color& backgroundColor);
    // Fades out while the panel slides away to the left, then puts the panel back.
    std::shared_ptr<Platform::Tween::Sequence> SlideOut();
    // Fades in and types the main text out over 1 s, then the sub text over 1 s.
    std::shared_ptr<Platform::Tween::Sequence> TypeIn(const std::string& mainText,
                                                      const std::optional<std::string>& subText,
                                                      bool playSound, const Color& textColor,
                                                      const Color& shadowColor, const Color& backgroundColor);

    // The match's cut-ins, with the term texts, colours and pauses they are shown with.
    // "DAY{day} The investigation begins", 2 s, slides out.
    std::shared_ptr<Platform::Tween::Sequence> ShowStartInvestigation(int day);
    // Night for a player who is not Jack: "Jack is on the move..."; stays up.
    std::shared_ptr<Platform::Tween::Sequence> ShowNightNotJack(int day);
    // Night for Jack who can strike: "Choose where to strike" (no sub text in a replay), 1.5 s, fades out.
    std::shared_ptr<Platform::Tween::Sequence> ShowNightJackCanAct(int day, bool isReplay);
    // Night for Jack with no tile to strike: stays `delaySeconds`, fades out.
    std::shared_ptr<Platform::Tween::Sequence> ShowNightJackCannotAct(int day, float delaySeconds);
    // "Last night's report" on black, 2 s, fades out.
    std::shared_ptr<Platform::Tween::Sequence> ShowReportLastNight();
    // "No crime was committed last night", 2 s, fades out.
    std::shared_ptr<Platform::Tween::Sequence> ShowNoCrime();
    // "Provisional vote", 2 s, slides out.
    std::shared_ptr<Platform::Tween::Sequence> ShowProvisionalVote();
    // "Final vote", 2 s, slides out.
    std::shared_ptr<Platform::Tween::Sequence> ShowFinalVote();
    // "Waiting for the other votes...", typed without sound; stays up.
    std::shared_ptr<Platform::Tween::Sequence> ShowWaitingFinalVotes();
    // "The votes are in" / "The verdict", 2 s, slides out.
    std::shared_ptr<Platform::Tween::Sequence> ShowEndFinalVote();

    Platform::Engine::Text& MainText() { return *_mainText; }
    Platform::Engine::Text& SubText() { return *_subText; }
    Platform::Engine::Image& Background() { return *_background; }
    // The sliding inner panel.
    Platform::Engine::Node& Panel() { return *_panel; }

protected:
    void Awake() override;

private:
    // A slide-in, 2 s, slide-out.
    std::shared_ptr<Platform::Tween::Sequence> Slid(const std::string& mainText,
                                                    const std::optional<std::string>& subText,
                                                    const CutInColors& colors);
    // Typed in; with a stay, then faded out after it.
    std::shared_ptr<Platform::Tween::Sequence> Typed(const std::string& mainText,
                                                     const std::optional<std::string>& subText,
                                                     bool playSound, const CutInColors& colors,
                                                     std::optional<float> stay);
    void ClearTexts();
    void SetColors(const Color& textColor, const Color& shadowColor);
    void SetMain(const std::string& text, bool withSub);
    void SetSub(const std::string& text);

    Platform::Engine::Image* _background = nullptr;
    Platform::Engine::Node* _panel = nullptr;
    Platform::Engine::Image* _band = nullptr;
    Platform::Engine::Text* _mainText = nullptr;
    Platform::Engine::Text* _mainShadow = nullptr;
    Platform::Engine::Text* _subText = nullptr;
    Platform::Engine::Text* _subShadow = nullptr;
    Platform::Engine::Node* _subGroup = nullptr;
};

}  // namespace Whitmoor::Scripts::Match::UI
