#pragma once
// The result's unveiling of the most-voted player: their name panel in their colour drops into
// place, then their identity card turns over. Main thread only.

#include <memory>
#include <string>

#include "Platform/Tween/Sequence.h"
#include "Scripts/Common/UI/FadeBaseView.h"
#include "Scripts/Match/Entities/MatchPlayerEntity.h"

namespace Whitmoor::Platform::Engine {
class Image;
class Text;
}  // namespace Whitmoor::Platform::Engine

namespace Whitmoor::Scripts::Match::UI {

class IdentityCardView;

class UnveilIdentityView : public Scripts::Common::UI::FadeBaseView {
public:
    static constexpr float PanelStartY = -374.0f;

    explicit UnveilIdentityView(std::string name = "UnveilIdentityView");

    // Shows the player's panel and reveals their identity card (about 9 s).
    std::shared_ptr<Platform::Tween::Sequence> ShowIdentity(const Entities::MatchPlayerEntity& player);

    Platform::Engine::Text& PlayerNameText() { return *_nameText; }
    Platform::Engine::Node& PlayerPanel() { return *_playerPanel; }
    IdentityCardView& Card() { return *_card; }

protected:
    void Awake() override;

private:
    Platform::Engine::Node* _playerPanel = nullptr;
    Platform::Engine::Image* _panelBackground = nullptr;
    Platform::Engine::Text* _nameText = nullptr;
    IdentityCardView* _card = nullptr;
};

}  // namespace Whitmoor::Scripts::Match::UI
