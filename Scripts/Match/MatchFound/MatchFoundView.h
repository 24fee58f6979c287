#pragma once
// The first screen of a fresh match while the board is prepared: six seat slots (the local player
// first, in the found style of the matchmaking seats), then the local player's identity card and
// what that identity must do. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "Platform/Engine/Scene/Node.h"
#include "Platform/Tween/Sequence.h"
#include "Scripts/Common/OrderedMap.h"
#include "Scripts/Match/Entities/MatchPlayerEntity.h"

namespace Whitmoor::Platform::Engine {
class Image;
class Text;
}  // namespace Whitmoor::Platform::Engine

namespace Whitmoor::Scripts::Common::UI {
class PlayerIconView;
}  // namespace Whitmoor::Scripts::Common::UI

namespace Whitmoor::Scripts::Match::UI {
class IdentityCardView;
}  // namespace Whitmoor::Scripts::Match::UI

namespace Whitmoor::Scripts::Match::MatchFound {

class MatchFoundView : public Platform::Engine::Node {
public:
    using Players = Scripts::Common::OrderedMap<std::string, Entities::MatchPlayerEntity>;

    static constexpr int SlotCount = 6;
    static constexpr float SlotAppearDuration = 1.0f;
    static constexpr float DescriptionFadeDuration = 0.5f;

    // One seat: a round icon in the seat colour and the name under it.
    struct Slot {
        Platform::Engine::Node* root = nullptr;
        Scripts::Common::UI::PlayerIconView* icon = nullptr;
        Platform::Engine::Text* name = nullptr;
        std::string playerId;
    };

    explicit MatchFoundView(std::string name = "MatchFoundView");

    // A callback hides slots beyond the players and fills the rest, local player first; then all
    // slots pop in together (1 s, out-back).
    std::shared_ptr<Platform::Tween::Sequence> SetPlayers(const Players& players, const std::string& myId);
    // The player's identity card turns over, then the description of that identity fades in.
    std::shared_ptr<Platform::Tween::Sequence> ShowIdentity(const Entities::MatchPlayerEntity& player);

    // The term key of the description of an identity ("Whitmoor/MatchFoundDescriptionJack", ...).
    static const char* DescriptionTerm(const std::string& identity);
    const std::vector<Slot>& Slots() const { return _slots; }
    Platform::Engine::Text& DescriptionText() { return *_description; }
    Platform::Engine::Text& TitleText() { return *_title; }
    UI::IdentityCardView& Card() { return *_card; }

protected:
    void Awake() override;

private:
    std::vector<Slot> _slots;
    Platform::Engine::Text* _title = nullptr;
    Platform::Engine::Text* _description = nullptr;
    UI::IdentityCardView* _card = nullptr;
};

}  // namespace Whitmoor::Scripts::Match::MatchFound
