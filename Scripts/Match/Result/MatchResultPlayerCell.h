#pragma once
// One seat in the result's player list: its identity picture and name, its rank picture on its
// ladder, its points and the button that opens its breakdown. Rows of two cells alternate
// coloured and clear backgrounds. Main thread only.

#include <string>

#include "Platform/Engine/Core/Event.h"
#include "Platform/Engine/Scene/Node.h"
#include "Scripts/Match/Entities/MatchPlayerEntity.h"

namespace Whitmoor::Platform::Engine {
class Button;
class Image;
class Text;
}  // namespace Whitmoor::Platform::Engine

namespace Whitmoor::Scripts::Match::Result {

class MatchResultPlayerCell : public Platform::Engine::Node {
public:
    static constexpr float Width = 820.0f;
    static constexpr float Height = 96.0f;

    explicit MatchResultPlayerCell(std::string name = "MatchResultPlayerCell");

    // Throws WhitmoorException "Invalid Identity: " + identity for an unknown identity and, with a
    // rank picture, "Invalid Rank ID: " + id as the ladder does.
    void SetPlayer(const Entities::MatchPlayerEntity& player, bool blue, bool withRankImage,
                   bool withDetailButton);
    void SetNameEnabled(bool enabled);

    const std::string& PlayerId() const { return _playerId; }
    Platform::Engine::Image& Background() { return *_background; }
    Platform::Engine::Image& IdentityImage() { return *_identityImage; }
    Platform::Engine::Text& IdentityText() { return *_identityText; }
    Platform::Engine::Image& RankImage() { return *_rankImage; }
    Platform::Engine::Text& NameText() { return *_nameText; }
    Platform::Engine::Text& PointText() { return *_pointText; }
    Platform::Engine::Button& DetailButton() { return *_detailButton; }

    // The detail button was pressed, with the seat's id.
    Platform::Engine::Event<std::string> DetailClicked;

protected:
    void Awake() override;

private:
    std::string _playerId;
    Platform::Engine::Image* _background = nullptr;
    Platform::Engine::Image* _identityImage = nullptr;
    Platform::Engine::Text* _identityText = nullptr;
    Platform::Engine::Image* _rankImage = nullptr;
    Platform::Engine::Text* _nameText = nullptr;
    Platform::Engine::Text* _pointText = nullptr;
    Platform::Engine::Button* _detailButton = nullptr;
};

}  // namespace Whitmoor::Scripts::Match::Result
