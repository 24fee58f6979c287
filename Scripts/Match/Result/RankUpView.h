#pragma once
// The rank-up dialog: the new rank's picture grows into place and its name fades in; its button
// lets the result view carry on with the next rank's gauge. Main thread only.

#include <memory>
#include <string>

#include "Platform/Engine/Core/Event.h"
#include "Platform/Tween/Sequence.h"
#include "Scripts/Common/Rank/RankEntity.h"
#include "Scripts/Common/UI/FadeBaseView.h"

namespace Whitmoor::Platform::Engine {
class Button;
class Image;
class Text;
}  // namespace Whitmoor::Platform::Engine

namespace Whitmoor::Scripts::Match::Result {

class RankUpView : public Scripts::Common::UI::FadeBaseView {
public:
    explicit RankUpView(std::string name = "RankUpView");

    // About 3 s; returned for the caller to place.
    std::shared_ptr<Platform::Tween::Sequence> ShowRankUp(const Scripts::Common::Rank::RankEntity& rank);

    Platform::Engine::Node& Dialog() { return *_dialog; }
    Platform::Engine::Image& RankImage() { return *_rankImage; }
    Platform::Engine::Text& RankName() { return *_rankName; }
    Platform::Engine::Button& Button() { return *_button; }

    Platform::Engine::Event<> Clicked;

protected:
    void Awake() override;

private:
    Platform::Engine::Node* _dialog = nullptr;
    Platform::Engine::Image* _panel = nullptr;
    Platform::Engine::Text* _title = nullptr;
    Platform::Engine::Image* _rankImage = nullptr;
    Platform::Engine::Text* _rankName = nullptr;
    Platform::Engine::Button* _button = nullptr;
};

}  // namespace Whitmoor::Scripts::Match::Result
