#pragma once
// A card that rises, turns over and shows an identity (detective, Jack or Maniac) with its name.
// Used by the identity unveiling of the result and by the match-found screen. Created hidden and
// transparent. Main thread only.

#include <memory>
#include <string>

#include "Platform/Engine/Scene/Node.h"
#include "Platform/Tween/Sequence.h"
#include "Scripts/Match/Entities/MatchPlayerEntity.h"

namespace Whitmoor::Platform::Engine {
class Image;
class Text;
}  // namespace Whitmoor::Platform::Engine

namespace Whitmoor::Scripts::Match::UI {

class IdentityCardView : public Platform::Engine::Node {
public:
    static constexpr float CardWidth = 300.0f;
    static constexpr float CardHeight = 420.0f;
    static constexpr float DropY = -400.0f;

    explicit IdentityCardView(std::string name = "IdentityCardView");

    // Rises in, waits 1 s, turns over to the player's identity (about 5 s in all).
    std::shared_ptr<Platform::Tween::Sequence> ShowIdentity(const Entities::MatchPlayerEntity& player);
    // Fades out over 1 s, then hides.
    std::shared_ptr<Platform::Tween::Sequence> HideIdentity();

    // The term key of an identity's name ("Whitmoor/CommonIdentityJack", ...).
    static const char* IdentityNameTerm(const std::string& identity);
    Platform::Engine::Text& IdentityNameText() { return *_nameText; }
    Platform::Engine::Node& Front() { return *_front; }
    Platform::Engine::Node& Back() { return *_back; }
    // The turning card (the view itself only fades).
    Platform::Engine::Node& Card() { return *_card; }

protected:
    void Awake() override;

private:
    Platform::Engine::Node* _card = nullptr;
    Platform::Engine::Node* _front = nullptr;
    Platform::Engine::Node* _back = nullptr;
    Platform::Engine::Image* _backPicture = nullptr;
    Platform::Engine::Text* _nameText = nullptr;
};

}  // namespace Whitmoor::Scripts::Match::UI
