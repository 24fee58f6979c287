#pragma once
// A player's vote button floating above their token, with the provisional votes it has received
// as a row of icons in the voters' colours. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "Platform/Engine/Core/Event.h"
#include "Platform/Engine/Scene/Node.h"
#include "Platform/Tween/Sequence.h"
#include "Scripts/Match/Entities/MatchPlayerEntity.h"

namespace Whitmoor::Platform::Engine {
class Button;
}  // namespace Whitmoor::Platform::Engine

namespace Whitmoor::Scripts::Match::UI {

class VoteView : public Platform::Engine::Node {
public:
    static constexpr float FadeDuration = 0.5f;
    static constexpr float UnusableOpacity = 0.3f;
    static constexpr float VoteScaleDuration = 0.5f;

    explicit VoteView(std::string name = "VoteView");

    // The player whose button this is.
    void SetPlayer(const Entities::MatchPlayerEntity& player);
    // Fades to 1 (usable) or 0.3 over 0.5 s, then takes the usability.
    std::shared_ptr<Platform::Tween::Sequence> SetInteractable(bool interactable);
    // Takes the usability and opacity at once.
    void SetInteractableImmediate(bool interactable);
    // Adds a voter icon; animated it grows 0 -> 1.5 -> 1 (0.5 s each), else it is there at once.
    std::shared_ptr<Platform::Tween::Sequence> SetVoter(const Entities::MatchPlayerEntity& voter,
                                                        bool animate);
    // Removes every voter icon.
    void RemoveAllVoter();
    // Puts the button's bottom centre on a canvas point.
    void SetPosition(glm::vec2 canvasPoint);

    bool IsInteractable() const;
    const std::string& PlayerId() const { return _player.PlayerId; }
    std::size_t VoterCount() const { return _voters.size(); }
    Platform::Engine::Button& VoteButton() { return *_button; }

    // Raised with this view's player id when the button is pressed while usable.
    Platform::Engine::Event<std::string> Clicked;

protected:
    void Awake() override;

private:
    Entities::MatchPlayerEntity _player;
    Platform::Engine::Button* _button = nullptr;
    Platform::Engine::Node* _voterRow = nullptr;
    std::vector<Platform::Engine::Node*> _voters;
};

}  // namespace Whitmoor::Scripts::Match::UI
