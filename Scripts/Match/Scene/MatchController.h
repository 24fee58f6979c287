#pragma once
// Runs one match of the match scene from its first record to the result: builds the board's tile
// and token objects, presents every record the view-model names as one sequence on the animation
// queue, decides after each who may act (the local player, an AI seat on this client, nobody),
// drives the AI seats and the local turn timer, takes the local player's taps on the board and
// the heads-up buttons, and leaves through the error pop-up when the match is lost. Found by the
// name "MatchController"; the preparation controller hands it the match's essential data before
// it starts. Main thread only.
//
// Split by concern: MatchController.cpp (start, first record, board build-up), MatchPhases.cpp
// (the event handlers), MatchTurnControl.cpp (act flags, timer, AI, presence, errors) and
// MatchBoardInput.cpp (taps, pop-up, skip, votes, replay steps, keys); the emotion chat's wiring is
// MatchEmotionChat.cpp.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "Platform/Engine/Core/Event.h"
#include "Platform/Engine/Scene/Node.h"
#include "Platform/Rx/CompositeDisposable.h"
#include "Platform/Rx/Disposable.h"
#include "Platform/Rx/SerialDisposable.h"
#include "Platform/Tween/Sequence.h"
#include "Scripts/Common/Constants.h"
#include "Scripts/Common/Controller/IMatchEssentialDataReceiver.h"
#include "Scripts/Common/OrderedMap.h"
#include "Scripts/Common/UI/NavigationGraph.h"
#include "Scripts/Match/Board/MatchBoardCamera.h"
#include "Scripts/Match/Entities/MatchEntity.h"
#include "Scripts/Match/Scene/MatchSceneServices.h"
#include "Scripts/Title/Common/Rules.h"

namespace Whitmoor::Platform::Engine::Board {
class BoardView;
}  // namespace Whitmoor::Platform::Engine::Board

namespace Whitmoor::Platform::Rx {
class IScheduler;
class MessageBroker;
}  // namespace Whitmoor::Platform::Rx

namespace Whitmoor::Scripts::Common::Util {
class AnimationQueue;
class CountDownTimer;
}  // namespace Whitmoor::Scripts::Common::Util

namespace Whitmoor::Scripts::Match {
class MatchViewModel;
namespace ClientStatus {
class ClientStatusViewModel;
}
namespace ConnectionStatus {
class ConnectionStatusViewModel;
}
namespace EmotionChat {
class EmotionChatViewModel;
class EmotionRootView;
class EmotionView;
}  // namespace EmotionChat
namespace Objects {
class DetectiveTokenObject;
class TileObject;
}  // namespace Objects
namespace UI {
class MatchView;
}
}  // namespace Whitmoor::Scripts::Match

namespace Whitmoor::Scripts::Match::Scene {

class TutorialParts;

class MatchController : public Platform::Engine::Node,
                        public Scripts::Common::Controller::IMatchEssentialDataReceiver {
public:
    using MatchType = Scripts::Common::Constants::MatchType;
    using MatchPhase = Scripts::Common::Constants::MatchPhase;
    using MatchEntity = Entities::MatchEntity;

    static constexpr double MatchFoundSeconds = 9.0;
    static constexpr double ReturnDelaySeconds = 0.5;
    static constexpr float TileDropHeight = 15.0f;
    static constexpr float TileDropDuration = 1.0f;
    static constexpr float TileDropInterval = 0.2f;
    static constexpr float TokenSlideDistance = 10.0f;
    static constexpr float TokenSlideDuration = 2.0f;
    static constexpr double ButtonThrottleSeconds = 1.0;
    static constexpr double ClientStatusLoopSeconds = 2.0;
    static constexpr double ConnectionStatusLoopSeconds = 5.0;
    static constexpr const char* ErrorBodyTerm = "Whitmoor/MatchErrorConnectionUnstableBody";
    static constexpr const char* ErrorTitleTerm = "Common/ErrorTitle";
    static constexpr const char* ErrorButtonTerm = "Whitmoor/MatchResultTitleButton";
    // Leaving mid-match asks first, with the home screen's warning about leaving.
    static constexpr const char* LeaveTitleTerm = "Whitmoor/MatchLeaveTitle";
    static constexpr const char* LeaveBodyTerm = "GameTitle/HomeDisconnectedNoticePopUpBody";
    static constexpr const char* LeaveYesTerm = "Common/OK";
    static constexpr const char* LeaveNoTerm = "Common/Cancel";
    static constexpr const char* TitleSceneName = "TitleScene";

    MatchController(MatchSceneServices services, Platform::Engine::Board::BoardView& board,
                    UI::MatchView& view, std::string name = "MatchController");
    ~MatchController() override;

    // Essential data, set before the controller starts.
    void SetOnlineMatchEssentialData(MatchType matchType, int numPlayers, const std::string& matchId,
                                     bool isReturned, bool showEmoji) override;
    void SetSoloMatchEssentialData(int numPlayers, const std::string& difficulty,
                                   Title::Common::Rules::MapType mapType) override;
    void SetReplayMatchEssentialData(const std::string& matchId, int numTotalSteps) override;
    void SetTutorialData() override;

    // Turn control.
    void AllowPlayersActionIfNeeded();
    void StartTimer(const MatchEntity& match);
    void BehaveByAI(const std::string& playerId, bool isTimeUp);
    // Stops the presence loops and disposes every view-model. Safe to call twice.
    void Dispose();
    void ShowErrorPopup();

    // Raised when the result presentation has ended, with the message it published.
    Platform::Engine::Event<MatchEntity> ResultShown;

    // State, for the scene's tests and tools.
    MatchType GetMatchType() const { return _matchType; }
    int NumPlayers() const { return _numPlayers; }
    const std::string& Difficulty() const { return _difficulty; }
    Title::Common::Rules::MapType GetMapType() const { return _mapType; }
    MatchViewModel* ViewModel() const { return _viewModel.get(); }
    bool CanPlayerAct() const { return _canPlayerAct; }
    bool CanAIAct() const { return _canAIAct; }
    Scripts::Common::Util::CountDownTimer* PlayerTimer() const { return _playerTimer.get(); }
    const std::vector<std::shared_ptr<Objects::TileObject>>& TileObjects() const { return _tileObjects; }
    Objects::DetectiveTokenObject* TokenObject(const std::string& playerId) const;
    Objects::TileObject* SelectedTile() const { return _selectedTileObject; }
    int ReplayCurrentStep() const { return _numReplayCurrentSteps; }
    int ReplayTotalSteps() const { return _numReplayTotalSteps; }
    const std::map<std::string, std::vector<std::string>>& BehavedAIs() const { return _behavedAIs; }
    bool IsDisposed() const { return _isDisposed; }
    // The canvas point of a tile's centre and of a token anchor, as the camera shows them now.
    std::optional<glm::vec2> TileCanvasPoint(const Objects::TileObject& tile) const;
    Platform::Engine::Board::BoardView& Board() { return _board; }
    UI::MatchView& View() { return _view; }

protected:
    void Start() override;
    void Update(double deltaSeconds) override;
    void OnDestroy() override;

private:
    using Sequence = Platform::Tween::Sequence;
    using SequencePtr = std::shared_ptr<Sequence>;

    // ----- Start and board (MatchController.cpp) -----
    SequencePtr NewSequence();
    void Enqueue(const SequencePtr& sequence);
    void OnFirstRecord(const MatchEntity& match);
    void StartFreshSequence(const MatchEntity& match);
    void StartReturnSequence(const MatchEntity& match);
    void SetTilesAndTokens(Sequence& sequence, const MatchEntity& match, bool isReturned);
    void ChangePlayer(Sequence& sequence, const MatchEntity& match);
    void StartBindings(const MatchEntity& match);
    void UpdatePortraits();
    // The day view framing every tile clear of the heads-up views, and the night close-up over a
    // token, for the board view's size now.
    Scripts::Match::Board::MatchBoardCamera::Pose MiddayPose(const MatchEntity& match);
    Scripts::Match::Board::MatchBoardCamera::Pose NightPose(glm::vec3 tokenWorldPosition);
    // The camera to a pose over `duration` seconds, joined to the sequence at `at` (its end when
    // negative).
    void AppendCameraPose(Platform::Tween::Sequence& sequence,
                          const Scripts::Match::Board::MatchBoardCamera::Pose& pose, float duration,
                          float at = -1.0f);
    int MaxPosZ() const;
    bool IsReplay() const { return _matchType == MatchType::Replay; }
    bool IsTutorial() const { return _matchType == MatchType::Tutorial; }
    bool IsOnline() const;
    bool IsMyTurn() const;
    std::string Term(const std::string& key) const;

    // ----- Event handlers (MatchPhases.cpp) -----
    void OnStartMidday(const MatchEntity& match);
    void OnProgressMidday(const MatchEntity& match);
    void OnReplayBackToMiddayFromNight(const MatchEntity& match);
    void OnStartNight(const MatchEntity& match);
    void OnProgressProvisionalVote(const MatchEntity& match);
    void OnReturnProgressProvisionalVote(const MatchEntity& match);
    void OnStartFinalVote(const MatchEntity& match);
    void OnReturnFinalVote(const MatchEntity& match);
    void OnResult(const MatchEntity& match);
    void MoveOnProvisionalVote(Sequence& sequence, const MatchEntity& match);
    void MoveAllTokenObjectsIfNeeded(Sequence& sequence, const MatchEntity& match, bool join);
    // The jump of one token to a board position (or back beside the board); nothing when it is there.
    SequencePtr MoveTokenObject(Objects::DetectiveTokenObject& token,
                                const Entities::PositionEntity& position, float duration);
    void MarkProvisionalVotes(Sequence& sequence, const MatchEntity& match);
    void AppendPhaseCaption(Sequence& sequence, const MatchEntity& match);
    void ShowVoteButtons();
    void AppendVoteButtonsUsable(Sequence& sequence, const MatchEntity& match);
    void AppendEndCallback(Sequence& sequence, bool startTimer);
    void HandOverToTutorial();

    // ----- Turn control (MatchTurnControl.cpp) -----
    void StartPresence(const MatchEntity& match);
    void OnError(const std::string& message);
    void LeaveToTitle();
    void AskToLeave();

    // ----- Board input (MatchBoardInput.cpp) -----
    void BindInput();
    void HandleTileTap();
    void OnConfirm();
    void OnCancel();
    void OnSkip();
    void OnVote(const std::string& playerId);
    void OnReplayPrevious();
    void OnReplayNext();
    void RefreshReplayButtons(bool isPlaying);
    void DeSelectAllTiles();
    // Enter confirms the picked tile; Escape cancels it, or asks whether to leave the match.
    void UpdateKeys();
    // One press per second per control.
    bool Throttle(const std::string& control);

    // ----- Emotion chat (MatchEmotionChat.cpp) -----
    // At scene start, where the chat is active: the view-model, listening, and the stamp chooser.
    void StartEmotionChat();
    // With the other bindings: one balloon per player and the received stamps.
    void BindEmotionChat(const MatchEntity& match);
    // A presentation has ended: the local player may send again.
    void ResetEmotionChatSending();
    // Night falls: the chooser leaves the screen.
    void HideEmotionChat();
    // Every frame: each balloon by its player's token.
    void UpdateEmotionViews();
    void DisposeEmotionChat();
    std::unique_ptr<EmotionChat::EmotionChatViewModel> _emotionChatViewModel;
    EmotionChat::EmotionRootView* _emotionRootView = nullptr;
    std::map<std::string, EmotionChat::EmotionView*> _emotionViews;
    Platform::Rx::CompositeDisposable _emotionChatSubscriptions;

    MatchSceneServices _services;
    Platform::Engine::Board::BoardView& _board;
    UI::MatchView& _view;
    Platform::Rx::IScheduler* _mainThread = nullptr;
    Platform::Rx::MessageBroker* _broker = nullptr;
    Scripts::Common::Util::AnimationQueue* _queue = nullptr;

    std::vector<std::shared_ptr<Objects::TileObject>> _tileObjects;
    Scripts::Common::OrderedMap<std::string, std::shared_ptr<Objects::DetectiveTokenObject>>
        _detectiveTokenObjects;
    Objects::TileObject* _selectedTileObject = nullptr;

    MatchType _matchType = MatchType::Solo;
    int _numPlayers = 4;
    std::string _matchId;
    std::string _difficulty = "Easy";
    Title::Common::Rules::MapType _mapType = Title::Common::Rules::MapType::Map4A;
    bool _isReturned = false;
    bool _showEmoji = false;

    Platform::Rx::SerialDisposable _aiLoopDisposable;
    Platform::Rx::SerialDisposable _connectionStatusLoopDisposable;
    std::unique_ptr<MatchViewModel> _viewModel;
    std::unique_ptr<ClientStatus::ClientStatusViewModel> _clientStatusViewModel;
    std::unique_ptr<ConnectionStatus::ConnectionStatusViewModel> _connectionStatusViewModel;
    bool _canPlayerAct = false;
    bool _canAIAct = false;
    std::unique_ptr<Scripts::Common::Util::CountDownTimer> _playerTimer;
    Platform::Rx::SerialDisposable _timerSubscription;
    bool _isAlreadyShowedFinalVote = false;
    int _numReplayCurrentSteps = 0;
    int _numReplayTotalSteps = 0;
    std::map<std::string, std::vector<std::string>> _behavedAIs;
    int _tutorialUserInteractionScenario = 0;
    std::unique_ptr<TutorialParts> _tutorialParts;

    Scripts::Common::UI::NavigationGraph _navigation;
    Platform::Rx::CompositeDisposable _subscriptions;
    Platform::Rx::CompositeDisposable _timers;
    std::map<std::string, double> _lastPress;
    bool _presenceStarted = false;
    bool _isDisposed = false;
    bool _resultShown = false;
};

}  // namespace Whitmoor::Scripts::Match::Scene
