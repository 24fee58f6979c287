#pragma once
// The phase caption at the top of the match screen ("Investigation DAY2", "Provisional vote
// (3/5)", "Final vote"). Main thread only.

#include <memory>
#include <string>

#include "Platform/Tween/Sequence.h"
#include "Scripts/Common/Constants.h"
#include "Scripts/Common/UI/FadeBaseView.h"

namespace Whitmoor::Platform::Engine {
class Text;
}  // namespace Whitmoor::Platform::Engine

namespace Whitmoor::Scripts::Match::UI {

class PhaseView : public Scripts::Common::UI::FadeBaseView {
public:
    explicit PhaseView(std::string name = "PhaseView");

    // The caption for the phase; throws WhitmoorException "Invalid phase {0}" for an unknown one.
    static std::string Caption(Scripts::Common::Constants::MatchPhase phase, int day, int numPlayers,
                               int order);
    // A callback sets the caption, then the view fades in.
    std::shared_ptr<Platform::Tween::Sequence> SetPhase(Scripts::Common::Constants::MatchPhase phase, int day,
                                                        int numPlayers, int order);
    // Fades the caption out.
    std::shared_ptr<Platform::Tween::Sequence> HidePhase();

    Platform::Engine::Text& CaptionText() { return *_caption; }

protected:
    void Awake() override;

private:
    Platform::Engine::Text* _caption = nullptr;
};

}  // namespace Whitmoor::Scripts::Match::UI
