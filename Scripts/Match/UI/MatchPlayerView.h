#pragma once
// One player's panel at the left edge of the match screen: name, seat colour, identity icon (or
// the local player's memo), crime-tile icon, "you are" text, turn timer, connection status and
// the final votes received. Slides out to its turn place when it is that player's turn.
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "Platform/Engine/Core/Event.h"
#include "Platform/Engine/Scene/Node.h"
#include "Platform/Tween/Sequence.h"
#include "Scripts/Common/Constants.h"
#include "Scripts/Match/Entities/MatchPlayerEntity.h"
#include "Scripts/Match/UI/Memo.h"

namespace Whitmoor::Platform::Engine {
class Button;
class Image;
class Text;
}  // namespace Whitmoor::Platform::Engine

namespace Whitmoor::Scripts::Match::UI {

class MatchPlayerView : public Platform::Engine::Node {
public:
    static constexpr float LeftPosition = -100.0f;
    static constexpr float TurnPosition = 0.0f;
    static constexpr float MoveDuration = 0.5f;
    static constexpr float VoteScaleDuration = 0.5f;
    static constexpr float DisconnectedFlashDuration = 0.5f;
    // The panel's size in canvas units (the player area stacks them).
    static constexpr float Width = 430.0f;
    static constexpr float Height = 118.0f;

    explicit MatchPlayerView(std::string name = "MatchPlayerView");

    // Name, seat colours, identity (real one in a replay, own one for the local player), memo.
    void SetPlayer(const Entities::MatchPlayerEntity& player, const std::string& myId,
                   Scripts::Common::Constants::MatchType type);
    // The local player's own identity icon, memo and "you are" text.
    void SetMyPlayer(const Entities::MatchPlayerEntity& player);
    // The player's real identity icon; the crime-tile icon too for Jack and Maniacs.
    void SetIdentity(const Entities::MatchPlayerEntity& player);
    // Shows the timer with the whole seconds left (9.97 shows 9).
    void SetTimer(float seconds);
    // Slides to the turn place (turn) or back, hiding the timer (not turn).
    std::shared_ptr<Platform::Tween::Sequence> SetTurnAnimation(bool isTurn);
    // Disconnected: icon lit, name + " <color=red>AI</color>"; unstable: icon flashing; neither: icon off.
    void SetStatus(const Entities::MatchPlayerEntity& player, bool unstable, bool disconnected);
    // Adds a final-vote icon in the voter's colour that pops in.
    std::shared_ptr<Platform::Tween::Sequence> SetVoter(const Entities::MatchPlayerEntity& voter);

    const std::string& PlayerId() const { return _player.PlayerId; }
    Memo CurrentMemo() const { return _memo; }
    bool IsMemoEnabled() const { return _memoEnabled; }
    // The identity the icon shows now ("Uncertain" for a hidden one), for tests and the tutorial.
    const std::string& ShownIcon() const { return _shownIcon; }
    std::size_t VoterCount() const { return _voters.size(); }
    Platform::Engine::Text& NameText() { return *_nameText; }
    Platform::Engine::Text& TimerText() { return *_timerText; }
    Platform::Engine::Text& YouAreText() { return *_youAreText; }
    Platform::Engine::Image& DisconnectedIcon() { return *_disconnectedIcon; }
    Platform::Engine::Image& CrimeTileIcon() { return *_crimeTileIcon; }
    Platform::Engine::Button& MemoButton() { return *_memoButton; }
    // The sliding part (the view itself stays where the player area put it).
    Platform::Engine::Node& Panel() { return *_panel; }

protected:
    void Awake() override;

private:
    void ShowIcon(const std::string& identity);
    void OnMemoClicked();
    void SetNameWithSuffix(bool ai);

    Entities::MatchPlayerEntity _player;
    Memo _memo = Memo::Uncertain;
    bool _memoEnabled = false;
    bool _identityKnown = false;
    std::string _shownIcon = "Uncertain";
    Platform::Engine::Node* _panel = nullptr;
    Platform::Engine::Image* _border = nullptr;
    Platform::Engine::Image* _identityBackground = nullptr;
    Platform::Engine::Image* _identityIcon = nullptr;
    Platform::Engine::Image* _crimeTileIcon = nullptr;
    Platform::Engine::Text* _nameText = nullptr;
    Platform::Engine::Text* _youAreText = nullptr;
    Platform::Engine::Text* _timerText = nullptr;
    Platform::Engine::Image* _disconnectedIcon = nullptr;
    Platform::Engine::Node* _voterRow = nullptr;
    Platform::Engine::Button* _memoButton = nullptr;
    std::vector<Platform::Engine::Node*> _voters;
    std::shared_ptr<Platform::Tween::Sequence> _disconnectedFlash;
    std::shared_ptr<Platform::Tween::Sequence> _disconnectedFade;
};

}  // namespace Whitmoor::Scripts::Match::UI
