#pragma once
// The "your turn" banner: plays the your-turn sound, fades in, stays 1.5 s and fades out.
// Main thread only.

#include <memory>
#include <string>

#include "Platform/Tween/Sequence.h"
#include "Scripts/Common/UI/FadeBaseView.h"

namespace Whitmoor::Platform::Engine {
class Text;
}  // namespace Whitmoor::Platform::Engine

namespace Whitmoor::Scripts::Match::UI {

class TurnView : public Scripts::Common::UI::FadeBaseView {
public:
    static constexpr float StayDuration = 1.5f;

    explicit TurnView(std::string name = "TurnView");

    // "Your turn: place your token".
    std::shared_ptr<Platform::Tween::Sequence> ShowInvestigationTurn();
    // "Your turn: cast your provisional vote".
    std::shared_ptr<Platform::Tween::Sequence> ShowProvisionalVoteTurn();

    Platform::Engine::Text& BodyText() { return *_body; }

protected:
    void Awake() override;

private:
    std::shared_ptr<Platform::Tween::Sequence> ShowBanner(const char* termKey);

    Platform::Engine::Text* _body = nullptr;
};

}  // namespace Whitmoor::Scripts::Match::UI
