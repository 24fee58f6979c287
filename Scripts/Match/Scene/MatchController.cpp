// The heads-up views first: their headers name the shared Common namespace in a way that the
// match rules' own Common namespace, once declared, would capture.
#include "Scripts/Match/MatchFound/MatchFoundMessage.h"
#include "Scripts/Match/Scene/MatchTutorialParts.h"
#include "Scripts/Match/UI/MatchView.h"
#include "Scripts/Match/UI/PhaseCutInView.h"
#include "Scripts/Match/UI/PhaseView.h"
#include "Scripts/Match/UI/TurnView.h"

#include "Scripts/Match/MatchViewModel.h"

#include "Scripts/Match/Scene/MatchController.h"

#include <utility>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "Platform/Engine/App/EngineContext.h"
#include "Platform/Engine/Board/BoardMeshes.h"
#include "Platform/Engine/Board/BoardScene.h"
#include "Platform/Engine/Board/BoardTile.h"
#include "Platform/Engine/Board/BoardTweens.h"
#include "Platform/Engine/Board/BoardView.h"
#include "Platform/Engine/Scene/Scene.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Rx/MainThreadScheduler.h"
#include "Platform/Rx/MessageBroker.h"
#include "Scripts/Common/Extensions/EnumExtensions.h"
#include "Scripts/Common/Extensions/StringToEnumExtensions.h"
#include "Scripts/Common/MatchInProgress/MatchInProgressManager.h"
#include "Scripts/Common/Shell/NodyGameEvents.h"
#include "Scripts/Common/Shell/SoundManager.h"
#include "Scripts/Common/UI/LoadingCanvas.h"
#include "Scripts/Common/Util/AnimationQueue.h"
#include "Scripts/Common/Util/CountDownTimer.h"
#include "Scripts/Match/ClientStatus/ClientStatusViewModel.h"
#include "Scripts/Match/Common/Constants.h"
#include "Scripts/Match/ConnectionStatus/ConnectionStatusViewModel.h"
#include "Scripts/Match/EmotionChat/EmotionChatViewModel.h"
#include "Scripts/Match/Objects/DetectiveTokenObject.h"
#include "Scripts/Match/Objects/TileObject.h"
#include "Scripts/Match/Scene/MatchMessages.h"
#include "Scripts/Match/Tutorial/Messages/TutorialActivateMessage.h"
#include "Scripts/Match/Tutorial/Messages/TutorialStartScenarioMessage.h"
#include "Scripts/Match/Tutorial/TutorialScenarioManager.h"

namespace Whitmoor::Scripts::Match::Scene {

namespace Board = Platform::Engine::Board;
namespace BoardTweens = Platform::Engine::Board::Tweens;
using Match::Common::Constants;
using Platform::Tween::Ease;
using Scripts::Common::Shell::BGMType;
using Scripts::Common::Shell::SoundManager;

// Only stores its arguments, and `Start()` does the real work. The board and the view are held by
// reference, so both must outlive the controller.
MatchController::MatchController(MatchSceneServices services, Board::BoardView& board, UI::MatchView& view,
                                 std::string name)
    : Node(std::move(name)), _services(std::move(services)), _board(board), _view(view) {}

// Defined here rather than in the header, because the `unique_ptr` members point to types the
// header only forward-declares, and deleting them needs the full definitions included above.
MatchController::~MatchController() = default;

// Values are only stored. `Start()` copies the type, player count and id into the view-model, and
// `isReturned` later picks the short re-entry path in `OnFirstRecord`, so a call after the start
// would leave the two out of step.
void MatchController::SetOnlineMatchEssentialData(MatchType matchType, int numPlayers,
                                                  const std::string& matchId, bool isReturned,
                                                  bool showEmoji) {
    _matchType = matchType;
    _numPlayers = numPlayers;
    _matchId = matchId;
    _isReturned = isReturned;
    _showEmoji = showEmoji;
}

void MatchController::SetSoloMatchEssentialData(int numPlayers, const std::string& difficulty,
                                                Title::Common::Rules::MapType mapType) {
    _matchType = MatchType::Solo;
    _numPlayers = numPlayers;
    _difficulty = difficulty;
    _mapType = mapType;
}

// The player count keeps its default of 4 here. The board build-up does not depend on it: tokens
// are made from the players in the match record itself.
void MatchController::SetReplayMatchEssentialData(const std::string& matchId, int numTotalSteps) {
    _matchType = MatchType::Replay;
    _matchId = matchId;
    _numReplayTotalSteps = numTotalSteps;
}

void MatchController::SetTutorialData() {
    _matchType = MatchType::Tutorial;
    _numPlayers = 6;
}

// ----- Helpers -----

MatchController::SequencePtr MatchController::NewSequence() {
    return Own(Sequence::Create());
}

// `_queue` is set in `Start()`, so nothing may be enqueued before that.
void MatchController::Enqueue(const SequencePtr& sequence) {
    _queue->AddToQueue(sequence);
}

bool MatchController::IsOnline() const {
    return Scripts::Common::Constants::IsOnlineMatchType(_matchType);
}

// Asks the view-model at the moment of the call, so inside a sequence callback the answer reflects
// the state during playback, not the record the sequence was built from. Without a view-model the
// answer is false.
bool MatchController::IsMyTurn() const {
    return _viewModel != nullptr && _viewModel->IsMyTurn();
}

// With no localizer supplied, the key itself becomes the visible text.
std::string MatchController::Term(const std::string& key) const {
    return _services.Localize ? _services.Localize(key) : key;
}

// Returns null for an unknown id, so callers must check. The pointer is borrowed from the token
// map and ends with its entry, which `SetTilesAndTokens` and `OnDestroy` clear.
Objects::DetectiveTokenObject* MatchController::TokenObject(const std::string& playerId) const {
    const auto found = _detectiveTokenObjects.find(playerId);
    return found != _detectiveTokenObjects.end() ? found->second.get() : nullptr;
}

std::optional<glm::vec2> MatchController::TileCanvasPoint(const Objects::TileObject& tile) const {
    return _board.WorldToCanvas(tile.Board()->Position());
}

// The canvas size is read when the pose is computed, which for a sequence is while it is being
// built. A resize during playback does not change a pose already appended.
Scripts::Match::Board::MatchBoardCamera::Pose MatchController::MiddayPose(const MatchEntity& match) {
    const auto rect = _board.CanvasRect();
    return Scripts::Match::Board::MatchBoardCamera::Midday(
        match.Tiles, static_cast<int>(match.Players.size()), _services.IsTablet, {rect.width, rect.height});
}

Scripts::Match::Board::MatchBoardCamera::Pose MatchController::NightPose(glm::vec3 tokenWorldPosition) {
    const auto rect = _board.CanvasRect();
    return Scripts::Match::Board::MatchBoardCamera::Night(tokenWorldPosition, {rect.width, rect.height});
}

void MatchController::AppendCameraPose(Sequence& sequence,
                                       const Scripts::Match::Board::MatchBoardCamera::Pose& pose,
                                       float duration, float at) {
    auto scene = _board.SceneHandle();
    // The start is fixed once, before the first insert, because each insert can lengthen the
    // sequence. With 3 seconds already queued and a 2 second move, all four tweens run from 3 to
    // 5; asking for the duration again after the first would start the next one at 5.
    const float start = at < 0.0f ? sequence.Duration() : at;
    sequence.Insert(start,
                    BoardTweens::CameraMove(scene, pose.position, duration)->SetEase(Ease::InOutCubic));
    sequence.Insert(start,
                    BoardTweens::CameraRotate(scene, pose.angles, duration)->SetEase(Ease::InOutCubic));
    sequence.Insert(
        start, BoardTweens::CameraFieldOfView(scene, pose.fieldOfView, duration)->SetEase(Ease::InOutCubic));
    sequence.Insert(start,
                    BoardTweens::CameraLensShift(scene, pose.lensShift, duration)->SetEase(Ease::InOutCubic));
}

int MatchController::MaxPosZ() const {
    // Starting from 0 means an empty board gives 0, and so would one whose rows were all negative.
    int maxZ = 0;
    for (const auto& tile : _tileObjects) {
        maxZ = std::max(maxZ, tile->GetTileEntity().Position.Z);
    }
    return maxZ;
}

namespace {

// May be null, so every caller tests the result before playing anything.
SoundManager* Sound() {
    return SoundManager::Instance();
}

}  // namespace

// ----- Scene start -----

void MatchController::Start() {
    auto* context = Context();
    // A scheduler from the services wins, then the engine context's, then the process-wide one.
    // The cast gives both branches of the conditional a common pointer type.
    _mainThread = _services.MainThread;
    if (_mainThread == nullptr) {
        _mainThread = context != nullptr && context->scheduler != nullptr
                          ? static_cast<Platform::Rx::IScheduler*>(context->scheduler)
                          : &Platform::Rx::MainThreadScheduler::Instance();
    }
    _broker = _services.Broker != nullptr ? _services.Broker : &Platform::Rx::MessageBroker::Default();
    _queue = &Scripts::Common::Util::AnimationQueue::Instance();

    // The board waits for the night colours and the day camera before anything is placed.
    auto& scene = _board.Scene();
    scene.SetDayNightIntensities(Constants::LightIntensityMidday, Constants::LightIntensityNight);
    scene.Light().angles = {Constants::LightAngleX, 0.0f, 0.0f};
    // The light begins at night strength so that the build-up's tween to the midday value shows as
    // a sunrise.
    scene.Light().intensity = Constants::LightIntensityNight;
    scene.Camera().SetEulerAngles({Constants::CameraNightAngleX, 0.0f, 0.0f});
    scene.Fog().SetPosition(Constants::FogPosition);
    scene.Fog().SetRotation(Constants::FogRotate);

    // If the scene has no "MatchFoundView", the declaration gets an empty list instead of a null
    // node.
    if (auto* scenes = OwnerScene()) {
        auto* found = scenes->Find("MatchFoundView");
        _navigation.Declare(Scripts::Common::Shell::NodyGameEvents::MatchStartMatch, {&_view},
                            found != nullptr ? std::vector<Node*>{found} : std::vector<Node*>{});
        _navigation.Declare(Scripts::Common::Shell::NodyGameEvents::MatchResult, {}, {});
    }

    // 1. The result screens learn the type.
    _broker->Publish(MatchResultInitMessage{_matchType});

    // 2. The view-model, with the signed-in player.
    MatchViewModelSettings settings;
    // The view-model is always given a callable, falling back to one that returns the key
    // unchanged, the same rule as `Term()`.
    settings.Localize = _services.Localize ? _services.Localize : [](const std::string& key) { return key; };
    settings.ReportError = _services.ReportError;
    settings.ReplayFolder = _services.ReplayFolder;
    settings.Seed = _services.Seed;
    settings.MainThread = _mainThread;
    settings.Broker = _broker;
    _viewModel =
        std::make_unique<MatchViewModel>(_matchType, _numPlayers, _matchId, _services.MyId, _services.MyName,
                                         _difficulty, _mapType, std::move(settings));

    // 3. Bindings: every stream is presented on the main thread, in the order it was published.
    auto bind = [this](Platform::Rx::Subject<MatchEntity>& stream,
                       void (MatchController::*handler)(const MatchEntity&)) {
        // The handler is passed as a member pointer so that one lambda can wire every record
        // stream. The destroyed check matters because delivery goes through the scheduler: a
        // record published earlier may arrive when the node is already on its way out.
        _subscriptions.Add(
            stream.AsObservable().ObserveOn(*_mainThread).Subscribe([this, handler](const MatchEntity& m) {
                if (!IsDestroyed()) {
                    (this->*handler)(m);
                }
            }));
    };
    // All bindings are made before `InitializeMatch()` is called below. A plain subject does not
    // repeat past values, so a first record published before this subscription would be lost and
    // the match would never open.
    bind(_viewModel->MatchForInitialize, &MatchController::OnFirstRecord);
    bind(_viewModel->MatchForStartMidday, &MatchController::OnStartMidday);
    bind(_viewModel->MatchForProgressMidday, &MatchController::OnProgressMidday);
    bind(_viewModel->MatchForReplayBackToMiddayFromNight, &MatchController::OnReplayBackToMiddayFromNight);
    bind(_viewModel->MatchForStartNight, &MatchController::OnStartNight);
    bind(_viewModel->MatchForProgressProvisionalVote, &MatchController::OnProgressProvisionalVote);
    bind(_viewModel->ReturnMatchForProgressProvisionalVote,
         &MatchController::OnReturnProgressProvisionalVote);
    bind(_viewModel->MatchForStartFinalVote, &MatchController::OnStartFinalVote);
    bind(_viewModel->ReturnMatchForFinalVote, &MatchController::OnReturnFinalVote);
    bind(_viewModel->MatchForResult, &MatchController::OnResult);
    _subscriptions.Add(_viewModel->ErrorMessage.AsObservable()
                           .ObserveOn(*_mainThread)
                           .Subscribe([this](const std::string& message) { OnError(message); }));

    // 4. The first record.
    _viewModel->InitializeMatch();

    // 5-6. The emotion area only where the chat is active; the replay's own buttons.
    _view.SetEmotionAreaVisible(Constants::IsActiveEmoji(_matchType, _showEmoji));
    StartEmotionChat();
    _view.SetMatchType(_matchType);

    // 7. Tutorial messages and the board input.
    BindInput();
}

void MatchController::OnDestroy() {
    // The loops and view-models stop first, then the subscriptions and timers. The timers matter
    // as much as the rest: a pending start delay holds `this` and would otherwise build a sequence
    // on a destroyed controller.
    Dispose();
    _subscriptions.Dispose();
    _timers.Dispose();
    _timerSubscription.Dispose();
    _tileObjects.clear();
    _detectiveTokenObjects.clear();
    // The scenario manager is static and was handed raw pointers to tiles and controls owned by
    // this controller, so it has to forget them before they go away with it. Only a tutorial that
    // reached the hand-over has anything to clear.
    if (_tutorialParts) {
        Tutorial::TutorialScenarioManager::ClearTutorialObjectsAndUIParts();
    }
}

void MatchController::Update(double /*deltaSeconds*/) {
    UpdatePortraits();
    UpdateEmotionViews();
    UpdateKeys();
}

// Runs every frame, projecting the token's face to the canvas so that the portrait follows hops,
// jumps and camera moves. Other identities have no portrait and are skipped. When the face has no
// canvas point, the portrait stays where it last was.
void MatchController::UpdatePortraits() {
    for (const auto& [id, token] : _detectiveTokenObjects) {
        const auto& identity = token->Token().Identity;
        if (identity != "Jack" && identity != "Maniacs") {
            continue;
        }
        const auto point = _board.WorldToCanvas(token->Anchor(Board::TokenAnchor::Face));
        if (!point) {
            continue;
        }
        if (identity == "Jack") {
            _view.SetJackPortraitPosition(*point);
        } else {
            _view.SetManiacPortraitPosition(*point);
        }
    }
}

// ----- First record -----

void MatchController::OnFirstRecord(const MatchEntity& match) {
    // The loading screen stays up until there is a record to show, whichever path follows.
    if (auto* loading = Scripts::Common::UI::LoadingCanvas::Instance()) {
        loading->Hide();
    }
    // A rank match is marked while it runs, a re-entered one too: the start-up that led back into
    // it has cleared the mark, and a second drop-out must still be noticed.
    if (_matchType == MatchType::Rank) {
        Scripts::Common::MatchInProgress::MatchInProgressManager::Instance().Initialize(
            match.Id, match.Day, match.Phase, static_cast<float>(match.TimeLimitInvestigation));
    }
    // A re-entered match skips the match-found announcement and waits 0.5 seconds instead of 9.
    // Presence and emotion chat are not bound yet; `StartReturnSequence` does that once the board
    // has been built.
    if (_isReturned) {
        _view.SetPlayers(match.Players, _viewModel->GetMyId(), _matchType);
        // The record is captured by value because the reference passed to this handler need not
        // last until the delay ends. The same holds for the longer delay below.
        _timers.Add(_mainThread->Schedule(Platform::Rx::Seconds(ReturnDelaySeconds),
                                          [this, match] { StartReturnSequence(match); }));
        return;
    }
    _broker->Publish(MatchFound::MatchFoundMessage{_matchType, match.Players, _viewModel->GetMyId()});
    _view.SetPlayers(match.Players, _viewModel->GetMyId(), _matchType);
    // On a fresh start presence and chat run from here on, already during the 9 seconds in which
    // the found players are shown.
    StartBindings(match);
    _timers.Add(_mainThread->Schedule(Platform::Rx::Seconds(MatchFoundSeconds),
                                      [this, match] { StartFreshSequence(match); }));
}

void MatchController::StartBindings(const MatchEntity& match) {
    // Both start paths come through here at different moments. The flag keeps a second call from
    // starting another set of presence loops and emotion balloons.
    if (_presenceStarted) {
        return;
    }
    _presenceStarted = true;
    StartPresence(match);
    BindEmotionChat(match);
}

// Builds the whole opening as one sequence: music and navigation, the board, the cut-in, the phase
// caption, the turn notice, the player change, and last the permission to act. Tiles and tokens
// are created while this runs, whereas the callbacks wait for playback.
void MatchController::StartFreshSequence(const MatchEntity& match) {
    auto sequence = NewSequence();
    sequence->AppendCallback([this] {
        if (auto* sound = Sound()) {
            sound->PlayBGM(BGMType::MatchLowTempo);
        }
        _navigation.Send(Scripts::Common::Shell::NodyGameEvents::MatchStartMatch);
    });
    SetTilesAndTokens(*sequence, match, false);
    sequence->Append(_view.CutIn().ShowStartInvestigation(match.Day));
    AppendPhaseCaption(*sequence, match);
    // Decided from the record while building, since it settles whether the notice becomes part of
    // the sequence. A replay has no local turn to announce, even if the recorded player is the
    // signed-in one.
    const bool myTurn = match.IsMyTurn(_viewModel->GetMyId());
    if (myTurn && !IsReplay()) {
        sequence->Append(_view.Turn().ShowInvestigationTurn());
    }
    ChangePlayer(*sequence, match);
    // Placed last so that nobody can act, and no turn time runs, while the opening still plays.
    // The timer takes the latest match from the view-model, not the captured record.
    sequence->AppendCallback([this] {
        ResetEmotionChatSending();
        AllowPlayersActionIfNeeded();
        if (IsMyTurn()) {
            StartTimer(_viewModel->GetLatestMatch());
        }
        // The hand-over comes before the two messages, so that the scenario manager already holds
        // the tiles and controls when scenario 0 is announced. The messages go out in other match
        // types too, with the activate flag false.
        if (IsTutorial()) {
            HandOverToTutorial();
        }
        _broker->Publish(Tutorial::TutorialActivateMessage{IsTutorial()});
        _broker->Publish(Tutorial::TutorialStartScenarioMessage{0});
    });
    Enqueue(sequence);
}

void MatchController::StartReturnSequence(const MatchEntity& match) {
    auto sequence = NewSequence();
    sequence->AppendCallback(
        [this] { _navigation.Send(Scripts::Common::Shell::NodyGameEvents::MatchStartMatch); });
    SetTilesAndTokens(*sequence, match, true);
    // Runs after the camera and light have reached the day view. The view-model receives the
    // record only now, so whatever it publishes in response meets a finished board. Bindings
    // follow, then the act flags, which depend on the phase just set.
    sequence->AppendCallback([this, match] {
        _viewModel->ChangeMatchPhase(match, std::nullopt);
        StartBindings(match);
        if (auto* sound = Sound()) {
            sound->PlayBGM(BGMType::MatchLowTempo);
        }
        ResetEmotionChatSending();
        AllowPlayersActionIfNeeded();
    });
    // Day 1 repeats the opening cut-in, caption and turn notice, and its end callback starts the
    // timer on the local player's turn. On later days this sequence ends with the callback above
    // and starts no timer itself.
    if (match.Day == 1) {
        sequence->Append(_view.CutIn().ShowStartInvestigation(match.Day));
        AppendPhaseCaption(*sequence, match);
        const bool myTurn = match.IsMyTurn(_viewModel->GetMyId());
        if (myTurn && !IsReplay()) {
            sequence->Append(_view.Turn().ShowInvestigationTurn());
        }
        ChangePlayer(*sequence, match);
        AppendEndCallback(*sequence, true);
    }
    Enqueue(sequence);
}

// ----- Board build-up -----

void MatchController::SetTilesAndTokens(Sequence& sequence, const MatchEntity& match, bool isReturned) {
    auto scene = _board.SceneHandle();
    sequence.AppendCallback([this] { _board.Scene().Fog().SetEnabled(false); });
    // Remembered before the camera tweens are added, because they lengthen the sequence. The
    // light's turn is inserted at this same time and its intensity joins it, so camera and light
    // change together.
    const float boardStart = sequence.Duration();
    AppendCameraPose(sequence, MiddayPose(match), Constants::LightDuration);
    sequence.Insert(boardStart, BoardTweens::LightRotate(scene, {Constants::LightAngleX, 0.0f, 0.0f},
                                                         Constants::LightDuration));
    sequence.Join(
        BoardTweens::LightIntensity(scene, Constants::LightIntensityMidday, Constants::LightDuration));

    // Raw tile pointers handed out earlier, such as the selected tile or the tutorial's list, do
    // not survive a rebuild.
    _tileObjects.clear();
    for (std::size_t i = 0; i < match.Tiles.size(); ++i) {
        const auto& tile = match.Tiles[i];
        const auto world = tile.Position.GetWorldPosition();
        // Neighbouring tiles get different houses; the same square always the same ones.
        const int variant = tile.Position.X * 5 + tile.Position.Z * 3;
        auto boardTile =
            _board.Scene().AddTile(world, variant, fmt::format("Tile{}{}", tile.Position.X, tile.Position.Z));
        auto object = std::make_shared<Objects::TileObject>(boardTile, tile);
        if (isReturned) {
            if (tile.IsCrime) {
                // Turned about its top: dropped by its thickness to stay level with the board.
                boardTile->SetRotation({0.0f, 0.0f, 180.0f});
                boardTile->SetPosition(world - glm::vec3(0.0f, Board::BoardMeshes::TileThickness, 0.0f));
            }
        } else {
            // Each tile begins 15 units up and starts falling 0.2 seconds after the one before.
            // The times count from the start of the sequence: with 12 tiles the last starts at 2.2
            // seconds and lands at 3.2.
            boardTile->SetPosition(world + glm::vec3(0.0f, TileDropHeight, 0.0f));
            sequence.Insert(TileDropInterval * static_cast<float>(i),
                            BoardTweens::Move(boardTile, world, TileDropDuration)->SetEase(Ease::OutQuint));
        }
        _tileObjects.push_back(std::move(object));
    }

    _detectiveTokenObjects.clear();
    int index = 0;
    const auto tileCount = static_cast<float>(match.Tiles.size());
    for (const auto& [id, player] : match.Players) {
        // Every player in the record needs a token under the same id; the lookup has no fallback.
        const auto& token = match.Tokens.at(id);
        auto object = std::make_shared<Objects::DetectiveTokenObject>(_board.Scene(), player, token);
        // The seat's spot comes from the player's order, while `index` only staggers the slides in
        // map order. The two need not agree.
        const auto initial = Objects::DetectiveTokenObject::GetInitialPosition(player.Order);
        if (!isReturned) {
            object->Board()->SetPosition(initial + glm::vec3(0.0f, 0.0f, TokenSlideDistance));
            // Tokens follow the tiles: with 12 tiles the first slides at 2.4 seconds and the
            // second at 2.6, each for 2 seconds. The first therefore sets off before the last tile
            // has landed at 3.2.
            sequence.Insert(
                TileDropInterval * static_cast<float>(index) + TileDropInterval * tileCount,
                BoardTweens::Move(object->Board(), initial, TokenSlideDuration)->SetEase(Ease::OutSine));
        } else {
            // A token still beside the board keeps its seat's spot there.
            object->Board()->SetPosition(token.Position.IsSamePosition(Constants::TokenInitialPosition)
                                             ? initial
                                             : token.Position.GetWorldPosition());
        }
        _detectiveTokenObjects.insert_or_assign(id, std::move(object));
        ++index;
    }

    if (IsReplay()) {
        sequence.Append(_view.ShowJackAndManiacImage(match.Players));
    }
    // Puts the fog back at its starting place once the build-up has played. It remains disabled,
    // as set at the beginning of the sequence.
    sequence.AppendCallback([this] {
        auto& fog = _board.Scene().Fog();
        fog.SetPosition(Constants::FogPosition);
        fog.SetRotation(Constants::FogRotate);
    });
}

void MatchController::ChangePlayer(Sequence& sequence, const MatchEntity& match) {
    const auto phase = Scripts::Common::Extensions::GetMatchPhase(match.Phase);
    // In the final vote the local player is marked instead of the record's turn player.
    const auto& turn = phase == MatchPhase::FinalVote ? _viewModel->GetMyId() : match.TurnPlayerId;
    sequence.Append(_view.ChangePlayer(match.Players, turn));
    if (phase == MatchPhase::Midday || phase == MatchPhase::ProvisionalVote) {
        // The id is copied and the token looked up during playback, so a token that is missing by
        // then is skipped instead of being reached through a stale pointer.
        sequence.AppendCallback([this, id = match.TurnPlayerId] {
            if (auto* token = TokenObject(id)) {
                token->StartHopping();
            }
        });
    }
}

void MatchController::AppendPhaseCaption(Sequence& sequence, const MatchEntity& match) {
    const auto phase = Scripts::Common::Extensions::GetMatchPhase(match.Phase);
    // Only the provisional vote goes by seat order in its caption; other phases pass 0.
    const int order = phase == MatchPhase::ProvisionalVote ? match.GetCurrentOrder() : 0;
    sequence.Append(_view.Phase().SetPhase(phase, match.Day, match.NumPlayers, order));
}

// The common ending for a presentation: sending stamps is allowed again and the act flags are
// recomputed when playback gets here. With `startTimer` false no timer is started, whoever's turn
// it is.
void MatchController::AppendEndCallback(Sequence& sequence, bool startTimer) {
    sequence.AppendCallback([this, startTimer] {
        ResetEmotionChatSending();
        AllowPlayersActionIfNeeded();
        if (startTimer && IsMyTurn()) {
            StartTimer(_viewModel->GetLatestMatch());
        }
    });
}

void MatchController::HandOverToTutorial() {
    // Kept in a member because the manager receives pointers into these parts and uses them after
    // this call returns. The tile pointers are borrowed in the same way, which is why `OnDestroy`
    // clears the manager.
    _tutorialParts = std::make_unique<TutorialParts>(_view);
    std::vector<Tutorial::ITutorialTileObject*> tiles;
    for (const auto& tile : _tileObjects) {
        tiles.push_back(tile.get());
    }
    Tutorial::TutorialScenarioManager::SetTutorialObjectsAndUIParts(tiles, &_tutorialParts->Skip(),
                                                                    _tutorialParts->Votes());
}

}  // namespace Whitmoor::Scripts::Match::Scene
