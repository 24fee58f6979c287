#pragma once
// The heads-up layer of the match screen over the board: the player views down the left edge, the
// vote buttons over the tokens, the phase caption, cut-in and turn banner, the identity unveiling,
// the skip button, the morning newspaper, the Jack and Maniac portraits, the tile confirmation
// pop-up and, in a replay, the step buttons, their counter and the title button. Operations that
// animate return a sequence for the caller to place in its own (see ViewSequence.h). Main thread
// only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "Platform/Engine/Core/Event.h"
#include "Platform/Engine/Scene/Node.h"
#include "Platform/Tween/Sequence.h"
#include "Scripts/Common/Constants.h"
#include "Scripts/Common/OrderedMap.h"
#include "Scripts/Match/Entities/MatchPlayerEntity.h"
#include "Scripts/Match/UI/TokenScreenAnchors.h"

namespace Whitmoor::Platform::Engine {
class Button;
class Image;
class Text;
}  // namespace Whitmoor::Platform::Engine

namespace Whitmoor::Scripts::Match::UI {

class ConfirmView;
class MatchPlayerView;
class PhaseCutInView;
class PhaseView;
class TurnView;
class UnveilIdentityView;
class VoteView;

class MatchView : public Platform::Engine::Node {
public:
    using Players = Scripts::Common::OrderedMap<std::string, Entities::MatchPlayerEntity>;

    static constexpr float SkipButtonHiddenX = 550.0f;
    static constexpr float SkipButtonShownX = 100.0f;
    // Canvas units between a token's head and the bottom of its vote button, by row.
    static constexpr float VoteClearanceBackRow = 24.0f;
    static constexpr float VoteClearanceMiddleRow = 16.0f;
    static constexpr float VoteClearanceFrontRows = 8.0f;
    static constexpr float VoteScreenMargin = 8.0f;
    static constexpr float SkipButtonDuration = 1.0f;
    static constexpr float NewsPaperShownY = -444.0f;
    static constexpr float NewsPaperHiddenY = -1500.0f;
    static constexpr float PlayersMoveDuration = 1.0f;
    static constexpr float PlayersFadeDuration = 1.0f;
    static constexpr float PortraitFadeDuration = 0.5f;

    explicit MatchView(std::string name = "MatchView");

    // The step buttons, their counter and the title button are visible only for Replay.
    void SetMatchType(Scripts::Common::Constants::MatchType type);
    // One player view per player (by seat order) and one hidden, unusable vote view per player.
    void SetPlayers(const Players& players, const std::string& myId,
                    Scripts::Common::Constants::MatchType type);
    // Every player view slides to its turn place if it is the turn player's, else back; together.
    std::shared_ptr<Platform::Tween::Sequence> ChangePlayer(const Players& players,
                                                            const std::string& turnPlayerId);
    // All player views slide back to the edge.
    std::shared_ptr<Platform::Tween::Sequence> MoveLeftAllPlayers();
    // All player views slide to their turn place.
    std::shared_ptr<Platform::Tween::Sequence> MoveRightAllPlayers();
    // The player's turn timer, in whole seconds.
    void SetTimeLeft(const Entities::MatchPlayerEntity& player, float seconds);
    // The player's connection status (unstable: flashing icon; disconnected: icon and "AI").
    void SetConnectionStatus(const Entities::MatchPlayerEntity& player, bool unstable, bool disconnected);

    // Activates the skip button with the usability and slides it in (1 s, out-back).
    std::shared_ptr<Platform::Tween::Sequence> ShowSkipButton(bool interactable);
    // Slides the skip button out (1 s), then deactivates it.
    std::shared_ptr<Platform::Tween::Sequence> HideSkipButton();

    // Places each player's vote button clear above their token's head (the projected top
    // anchor): highest on the back row (Z == maxPosZ), lower one row in front, lowest on the rows
    // before that; kept on the screen and right of the player panels; and shows them.
    void ShowVoteButtons(const std::map<std::string, TokenScreenAnchors>& tokenAnchors, int maxPosZ);
    // Every vote button but the local player's fades to 1 (usable) or 0.3 over 0.5 s, then takes
    // the usability; the local player's own button always becomes unusable.
    std::shared_ptr<Platform::Tween::Sequence> SetInteractableVoteButtons(bool interactable,
                                                                          const std::string& myId);
    // Removes every provisional-vote icon.
    void RemoveAllProvisionalVote();
    // Adds the voter's icon to the voted player's button; animated it pops (0 -> 1.5 -> 1).
    std::shared_ptr<Platform::Tween::Sequence> ProvisionalVote(const Entities::MatchPlayerEntity& voter,
                                                               const Entities::MatchPlayerEntity& voted,
                                                               bool animate);
    // Adds the voter's icon to the voted player's view.
    std::shared_ptr<Platform::Tween::Sequence> FinalVote(const Entities::MatchPlayerEntity& voter,
                                                         const Entities::MatchPlayerEntity& voted);
    // Hides every vote button.
    void HideVoteButtons();

    // The player area fades to 0 over 1 s.
    std::shared_ptr<Platform::Tween::Sequence> FadeOutPlayers();
    // The player area back to opacity 1 at once.
    void ShowPlayers();
    // The player area moves to the screen's centre (1 s, out-cubic).
    std::shared_ptr<Platform::Tween::Sequence> MoveCenterPlayers();
    // The player area moves back to the left edge (1 s, out-cubic).
    std::shared_ptr<Platform::Tween::Sequence> MoveLeftPlayers();

    // The unveil view's reveal of the player's identity, 1 s, then it fades out.
    std::shared_ptr<Platform::Tween::Sequence> UnveilIdentity(const Entities::MatchPlayerEntity& player);
    // A callback per player showing their real identity icon on their view.
    std::shared_ptr<Platform::Tween::Sequence> ShowIdentities(const Players& players);
    // The newspaper spins in with the horror piano, stays 3 s, and drops away.
    std::shared_ptr<Platform::Tween::Sequence> ShowNewsPaper();
    // The replay counter "{step}/{total}".
    void SetReplaySteps(int step, int total);
    // Makes the step buttons usable or not (the controller follows the animation queue).
    void SetReplayButtonsInteractable(bool previous, bool next);
    // Shows or hides both step buttons (hidden at the last step).
    void SetReplayButtonsVisible(bool visible);
    // Colours the Jack (and Maniac) portrait with that player's colour and fades it in (0.5 s).
    std::shared_ptr<Platform::Tween::Sequence> ShowJackAndManiacImage(const Players& players);
    // Keeps a portrait over a token's face: a canvas point (the controller calls it every frame).
    void SetJackPortraitPosition(glm::vec2 canvasPoint);
    void SetManiacPortraitPosition(glm::vec2 canvasPoint);
    // The emotion area (stamps and their list) is shown only where emotion chat is active.
    void SetEmotionAreaVisible(bool visible);

    // Parts, for the controller and the tutorial.
    const std::vector<MatchPlayerView*>& PlayerViews() const { return _playerViews; }
    const std::map<std::string, VoteView*>& VoteViews() const { return _voteViews; }
    MatchPlayerView* PlayerViewOf(const std::string& playerId) const;
    VoteView* VoteViewOf(const std::string& playerId) const;
    PhaseCutInView& CutIn() { return *_cutIn; }
    PhaseView& Phase() { return *_phase; }
    TurnView& Turn() { return *_turn; }
    UnveilIdentityView& Unveil() { return *_unveil; }
    ConfirmView& Confirm() { return *_confirm; }
    Platform::Engine::Node& PlayerArea() { return *_playerArea; }
    Platform::Engine::Node& EmotionArea() { return *_emotionArea; }
    Platform::Engine::Button& SkipButton() { return *_skipButton; }
    Platform::Engine::Image& NewsPaper() { return *_newsPaper; }
    Platform::Engine::Image& JackPortrait() { return *_jackPortrait; }
    Platform::Engine::Image& ManiacPortrait() { return *_maniacPortrait; }
    Platform::Engine::Button& TitleButton() { return *_titleButton; }
    Platform::Engine::Button& ReplayPreviousButton() { return *_replayPrevious; }
    Platform::Engine::Button& ReplayNextButton() { return *_replayNext; }
    Platform::Engine::Text& ReplayStepText() { return *_replayStepText; }

    // Presses, raised only while the button is usable.
    Platform::Engine::Event<> SkipClicked;
    // The player id of the vote button pressed.
    Platform::Engine::Event<std::string> VoteClicked;
    Platform::Engine::Event<> ReplayPreviousClicked;
    Platform::Engine::Event<> ReplayNextClicked;
    Platform::Engine::Event<> TitleClicked;

protected:
    void Awake() override;

private:
    void Build();
    glm::vec2 PlayerViewPosition(int order) const;

    bool _built = false;
    Platform::Engine::Node* _playerArea = nullptr;
    Platform::Engine::Node* _voteArea = nullptr;
    Platform::Engine::Node* _emotionArea = nullptr;
    std::vector<MatchPlayerView*> _playerViews;
    std::map<std::string, VoteView*> _voteViews;
    PhaseCutInView* _cutIn = nullptr;
    PhaseView* _phase = nullptr;
    TurnView* _turn = nullptr;
    UnveilIdentityView* _unveil = nullptr;
    ConfirmView* _confirm = nullptr;
    Platform::Engine::Button* _skipButton = nullptr;
    Platform::Engine::Image* _newsPaper = nullptr;
    Platform::Engine::Image* _jackPortrait = nullptr;
    Platform::Engine::Image* _maniacPortrait = nullptr;
    Platform::Engine::Button* _titleButton = nullptr;
    Platform::Engine::Button* _replayPrevious = nullptr;
    Platform::Engine::Button* _replayNext = nullptr;
    Platform::Engine::Text* _replayStepText = nullptr;
    Platform::Engine::Node* _replayArea = nullptr;
};

}  // namespace Whitmoor::Scripts::Match::UI
