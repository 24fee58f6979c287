// The presentation of each event the view-model names: one sequence per record, queued on the
// animation queue, whose last callback lets the next actor move.
// The heads-up views first: their headers name the shared Common namespace in a way that the
// match rules' own Common namespace, once declared, would capture.
#include "Scripts/Match/UI/MatchView.h"
#include "Scripts/Match/UI/PhaseCutInView.h"
#include "Scripts/Match/UI/PhaseView.h"
#include "Scripts/Match/UI/TurnView.h"

#include "Scripts/Match/MatchViewModel.h"

#include "Scripts/Match/Scene/MatchController.h"

#include <fmt/format.h>

#include "Platform/Engine/Board/BoardMeshes.h"
#include "Platform/Engine/Board/BoardScene.h"
#include "Platform/Engine/Board/BoardTile.h"
#include "Platform/Engine/Board/BoardTweens.h"
#include "Platform/Engine/Board/BoardView.h"
#include "Platform/Rx/MessageBroker.h"
#include "Scripts/Common/Extensions/StringToEnumExtensions.h"
#include "Scripts/Common/MatchInProgress/MatchInProgressManager.h"
#include "Scripts/Common/Shell/NodyGameEvents.h"
#include "Scripts/Common/Shell/SoundManager.h"
#include "Scripts/Common/Util/AnimationQueue.h"
#include "Scripts/Common/WhitmoorException.h"
#include "Scripts/Match/Common/Constants.h"
#include "Scripts/Match/Common/Util.h"
#include "Scripts/Match/Objects/DetectiveTokenObject.h"
#include "Scripts/Match/Objects/TileObject.h"
#include "Scripts/Match/Scene/MatchMessages.h"
#include "Scripts/Match/Tutorial/TutorialScenarioManager.h"

namespace Whitmoor::Scripts::Match::Scene {

namespace Board = Platform::Engine::Board;
namespace BoardTweens = Platform::Engine::Board::Tweens;
using Match::Common::Constants;
using Platform::Tween::Ease;
using Scripts::Common::Shell::BGMType;
using Scripts::Common::Shell::SEType;
using Scripts::Common::Shell::SoundManager;

namespace {

// Turns match records into timed sequences of camera, light, sound, token and card steps for
// midday, night, both votes and the result. Code directly in a method runs when the record
// arrives, while code in a callback runs only when the queue gets there; callbacks that need the
// record therefore capture a copy. The public steps share helpers that append to a sequence the
// caller owns and leave the queueing to that caller. Sound may be absent, so each use of this
// pointer is checked first.
SoundManager* Sound() {
    return SoundManager::Instance();
}

// The tile turns about its top, so it drops by its thickness to keep its new top level with the board.
void TurnOver(Board::BoardTile& tile) {
    tile.SetRotation({0.0f, 0.0f, 180.0f});
    auto p = tile.Position();
    tile.SetPosition({p.x, -Board::BoardMeshes::TileThickness, p.z});
}

MatchController::MatchPhase PhaseOf(const Entities::MatchEntity& match) {
    return Scripts::Common::Extensions::GetMatchPhase(match.Phase);
}

}  // namespace

// On day 1 there is no night to report, so the sequence only refreshes the tiles and hides the
// cut-in. On later days it clears away the night, reports it, and then opens whichever phase the
// record names: investigation, provisional vote or final vote.
void MatchController::OnStartMidday(const MatchEntity& match) {
    auto sequence = NewSequence();
    sequence->AppendCallback([this, match] {
        // Tile objects and record tiles are paired by index, and the shorter list sets the end.
        for (std::size_t i = 0; i < _tileObjects.size() && i < match.Tiles.size(); ++i) {
            _tileObjects[i]->SetTileEntity(match.Tiles[i]);
        }
    });
    sequence->Append(_view.CutIn().Hide());
    if (match.Day == 1) {
        Enqueue(sequence);
        return;
    }

    const auto crime = match.FindCrimeTileLastNight();
    std::shared_ptr<Objects::TileObject> crimeTile;
    if (crime) {
        // This search runs while the sequence is built, before the refresh above has played, so it
        // matches by position alone. A crime position without a tile throws before anything is
        // queued.
        for (const auto& tile : _tileObjects) {
            if (tile->GetTileEntity().Position.IsSamePosition(crime->Position)) {
                crimeTile = tile;
            }
        }
        if (!crimeTile) {
            throw Scripts::Common::WhitmoorException("Invalid selection of tile");
        }
    }

    sequence->AppendCallback([this] {
        if (auto* sound = Sound()) {
            sound->PauseFootstepSE();
        }
        for (const auto& [id, token] : _detectiveTokenObjects) {
            // Playing the light's tween here starts it on its own, so the sequence does not wait
            // for it.
            token->SetRedLightEnable(false)->Play();
        }
        for (const auto& tile : _tileObjects) {
            tile->EndFloating();
        }
    });
    sequence->AppendCallback([this] {
        if (auto* sound = Sound()) {
            sound->FadeOutBGM();
        }
        _board.Scene().Fog().SetEnabled(false);
    });

    auto scene = _board.SceneHandle();
    // The length so far is the time at which the report begins. With 2 seconds already built, the
    // light and the camera below would both change at 2.5 seconds, during the report rather than
    // after it.
    const float reportStart = sequence->Duration();
    sequence->Append(_view.CutIn().ShowReportLastNight());
    // A duration of zero makes the light jump to its midday level instead of fading.
    sequence->Insert(
        reportStart + 0.5f,
        BoardTweens::LightIntensity(scene, Constants::LightIntensityMidday, 0.0f)->SetEase(Ease::OutQuint));
    AppendCameraPose(*sequence, MiddayPose(match), 0.0f, reportStart + 0.5f);
    sequence->AppendCallback([this] { _view.ShowPlayers(); });

    if (!crime) {
        sequence->AppendInterval(1.5f);
        sequence->Append(_view.CutIn().ShowNoCrime());
        sequence->AppendInterval(1.0f);
    } else {
        // Held weakly because the callback plays later: if the tile is gone by then, the turn is
        // skipped.
        std::weak_ptr<Board::BoardTile> weak = crimeTile->Board();
        // This time and the one for the fall sound count from the start of the whole sequence, not
        // from reportStart, so longer steps before them do not push them back.
        sequence->InsertCallback(1.5f, [weak] {
            if (auto tile = weak.lock()) {
                TurnOver(*tile);
            }
        });
        sequence->InsertCallback(2.5f, [] {
            if (auto* sound = Sound()) {
                sound->PlaySE(SEType::FallDown);
            }
        });
        sequence->AppendInterval(0.5f);
        sequence->AppendCallback([] {
            if (auto* sound = Sound()) {
                sound->PlaySE(SEType::Impact);
            }
        });
        sequence->AppendInterval(2.0f);
        sequence->Append(_view.ShowNewsPaper());
    }

    // The phase is read from the record, so a vote can follow the night's report directly. Any
    // phase other than the three below gets the report and the end callback only.
    const auto phase = PhaseOf(match);
    const bool myTurn = match.IsMyTurn(_viewModel->GetMyId());
    if (phase == MatchPhase::Midday) {
        sequence->AppendCallback([] {
            if (auto* sound = Sound()) {
                sound->PlayBGM(BGMType::MatchLowTempo);
            }
        });
        sequence->Append(_view.CutIn().ShowStartInvestigation(match.Day));
        AppendPhaseCaption(*sequence, match);
        // The turn card is for the local player in a live match; a replay leaves it out even when
        // the record says it is that player's turn.
        if (myTurn && !IsReplay()) {
            sequence->Append(_view.Turn().ShowInvestigationTurn());
        }
        ChangePlayer(*sequence, match);
    } else if (phase == MatchPhase::ProvisionalVote) {
        MoveOnProvisionalVote(*sequence, match);
    } else if (phase == MatchPhase::FinalVote) {
        sequence->AppendCallback([] {
            if (auto* sound = Sound()) {
                sound->PlayBGM(BGMType::MatchUpTempo);
            }
        });
        sequence->Append(_view.CutIn().ShowFinalVote());
        AppendPhaseCaption(*sequence, match);
        // Placed in a callback because the buttons are laid out from where the tokens stand at
        // that moment. Making them usable comes after, once they are shown.
        sequence->AppendCallback([this] { ShowVoteButtons(); });
        AppendVoteButtonsUsable(*sequence, match);
    }
    AppendEndCallback(*sequence, true);
    Enqueue(sequence);
}

// Appends the opening of the provisional vote to a sequence the caller owns, without an end
// callback or queueing, so it can follow the night's report in OnStartMidday or stand alone in
// OnReturnProgressProvisionalVote.
void MatchController::MoveOnProvisionalVote(Sequence& sequence, const MatchEntity& match) {
    sequence.AppendCallback([] {
        if (auto* sound = Sound()) {
            sound->PlayBGM(BGMType::MatchUpTempo);
        }
    });
    sequence.Append(_view.CutIn().ShowProvisionalVote());
    AppendPhaseCaption(sequence, match);
    if (match.IsMyTurn(_viewModel->GetMyId()) && !IsReplay()) {
        sequence.Append(_view.Turn().ShowProvisionalVoteTurn());
    }
    ChangePlayer(sequence, match);
    sequence.AppendCallback([this] { ShowVoteButtons(); });
    AppendVoteButtonsUsable(sequence, match);
}

void MatchController::OnReturnProgressProvisionalVote(const MatchEntity& match) {
    auto sequence = NewSequence();
    MoveOnProvisionalVote(*sequence, match);
    Enqueue(sequence);
}

// Projects three points of each token, top, middle and bottom, to the canvas and hands them to the
// view by player id. The result is a snapshot: tokens that move afterwards do not take the buttons
// with them, so this runs from callbacks placed after earlier steps.
void MatchController::ShowVoteButtons() {
    std::map<std::string, UI::TokenScreenAnchors> anchors;
    for (const auto& [id, token] : _detectiveTokenObjects) {
        UI::TokenScreenAnchors screen;
        screen.PosZ = token->Token().Position.Z;
        glm::vec3 top = token->Anchor(Board::TokenAnchor::Top);
        if (token->IsHopping()) {
            // Clear of the top of its hop, not of wherever the hop has it now.
            top.y += Objects::DetectiveTokenObject::HopPower - token->Board()->Position().y;
        }
        // A point that cannot be projected falls back to the canvas origin, so the token still
        // gets an entry.
        screen.Top = _board.WorldToCanvas(top).value_or(glm::vec2(0.0f));
        screen.Middle =
            _board.WorldToCanvas(token->Anchor(Board::TokenAnchor::Middle)).value_or(glm::vec2(0.0f));
        screen.Bottom =
            _board.WorldToCanvas(token->Anchor(Board::TokenAnchor::Bottom)).value_or(glm::vec2(0.0f));
        anchors.insert_or_assign(id, screen);
    }
    _view.ShowVoteButtons(anchors, MaxPosZ());
}

void MatchController::AppendVoteButtonsUsable(Sequence& sequence, const MatchEntity& match) {
    // Decided from the record while the sequence is built, not when the buttons appear.
    const bool usable = !IsReplay() && match.IsMyTurn(_viewModel->GetMyId());
    sequence.Append(_view.SetInteractableVoteButtons(usable, _viewModel->GetMyId()));
}

// The tokens move first, then the local player's turn card shows, and only then does the timer
// start, so neither the moves nor the card use up thinking time.
void MatchController::OnProgressMidday(const MatchEntity& match) {
    auto sequence = NewSequence();
    MoveAllTokenObjectsIfNeeded(*sequence, match, false);
    if (match.IsMyTurn(_viewModel->GetMyId()) && !IsReplay()) {
        sequence->Append(_view.Turn().ShowInvestigationTurn());
        // The latest match is asked for when the callback runs, so the timer follows a newer
        // record if one came in while this sequence waited.
        sequence->AppendCallback([this] { StartTimer(_viewModel->GetLatestMatch()); });
    }
    AppendPhaseCaption(*sequence, match);
    ChangePlayer(*sequence, match);
    AppendEndCallback(*sequence, false);
    Enqueue(sequence);
}

// Gathers the moves in a sequence of their own, where they all run side by side, and adds that to
// the caller's sequence as one step. With join it starts together with the caller's previous step,
// otherwise after it. Tokens in the record that have no object on the board are passed over.
void MatchController::MoveAllTokenObjectsIfNeeded(Sequence& sequence, const MatchEntity& match, bool join) {
    auto moves = NewSequence();
    const float duration = Constants::GetMoveTokenDuration(_matchType);
    for (const auto& [id, token] : match.Tokens) {
        auto* object = TokenObject(id);
        if (object == nullptr) {
            continue;
        }
        moves->Join(MoveTokenObject(*object, token.Position, duration));
    }
    if (join) {
        sequence.Join(moves);
    } else {
        sequence.Append(moves);
    }
}

// Returns a sequence that ends the token's hop and then brings the figure to the position. The
// token's stored position changes at once, while the figure moves only when the sequence plays, so
// a sequence built in the meantime already compares against the new place.
MatchController::SequencePtr MatchController::MoveTokenObject(Objects::DetectiveTokenObject& token,
                                                              const Entities::PositionEntity& position,
                                                              float duration) {
    auto sequence = NewSequence();
    sequence->Append(token.StopHopping());
    // The tile at the position, else back beside the board.
    std::optional<glm::vec3> target;
    for (const auto& tile : _tileObjects) {
        if (tile->GetTileEntity().Position.IsSamePosition(position)) {
            target = position.GetWorldPosition();
        }
    }
    // A position that matches no tile sends the token to its waiting place, which depends on the
    // player's order.
    const glm::vec3 to =
        target ? *target : Objects::DetectiveTokenObject::GetInitialPosition(token.Player().Order);
    const auto at = token.Board()->Position();
    // Both the stored position and the figure's real place must agree before the move is left out.
    // The figure's height is dropped because a hop lifts it: at (2, 0.4, 3) with a target of (2,
    // 0, 3) the distance is 0, so it stays. The sequence returned still stops the hop.
    if (token.Token().Position.IsSamePosition(position) &&
        glm::length(glm::vec3(at.x, 0.0f, at.z) - to) < 1e-3f) {
        return sequence;
    }
    token.SetTokenPosition(target ? position : Constants::TokenInitialPosition);
    // With no duration the figure is placed directly, still in a callback so that it keeps its
    // turn in the sequence.
    if (duration <= 0.0f) {
        sequence->AppendCallback([figure = std::weak_ptr<Board::BoardToken>(token.Board()), to] {
            if (auto alive = figure.lock()) {
                alive->SetPosition(to);
            }
        });
    } else {
        sequence->Append(BoardTweens::Jump(token.Board(), to, 1.0f, 1, duration));
    }
    return sequence;
}

// Undoes what OnStartNight set up, the red lights, floating tiles, dim light, fog and footsteps,
// for a replay stepping back. No report or card is shown.
void MatchController::OnReplayBackToMiddayFromNight(const MatchEntity& match) {
    auto sequence = NewSequence();
    AppendPhaseCaption(*sequence, match);
    sequence->AppendCallback([this] {
        for (const auto& [id, token] : _detectiveTokenObjects) {
            token->SetRedLightEnable(false)->Play();
        }
        for (const auto& tile : _tileObjects) {
            tile->EndFloating();
        }
    });
    sequence->Append(BoardTweens::LightIntensity(_board.SceneHandle(), Constants::LightIntensityMidday,
                                                 Constants::LightDuration)
                         ->SetEase(Ease::OutQuint));
    // Joined, so the tokens travel while the light comes up.
    MoveAllTokenObjectsIfNeeded(*sequence, match, true);
    ChangePlayer(*sequence, match);
    sequence->AppendCallback([this] {
        _board.Scene().Fog().SetEnabled(false);
        if (auto* sound = Sound()) {
            sound->PauseFootstepSE();
            sound->PlayBGM(BGMType::MatchLowTempo);
        }
    });
    Enqueue(sequence);
}

// Builds one of two nights. Jack, or anyone watching a replay, sees the tiles open to a crime and
// may act; the other players get a camera move to their own token and a waiting card. The steps
// before that split are largely shared.
void MatchController::OnStartNight(const MatchEntity& match) {
    const auto& myId = _viewModel->GetMyId();
    // The local player has to be in the record: a missing id throws here, before anything is
    // queued.
    const bool isJack = match.Players.at(myId).Identity == "Jack";
    auto sequence = NewSequence();
    sequence->Append(_view.Phase().HidePhase());
    if (!isJack && !IsReplay()) {
        sequence->Join(_view.FadeOutPlayers());
    }
    sequence->AppendCallback([this, isJack, match] {
        HideEmotionChat();
        if (auto* sound = Sound()) {
            sound->FadeOutAndPlayNextBGM(BGMType::Wind);
        }
        if (!isJack) {
            _board.Scene().Fog().SetEnabled(true);
        }
        for (std::size_t i = 0; i < _tileObjects.size() && i < match.Tiles.size(); ++i) {
            // Tiles without a crime go back to lying flat at their own place, which reverses
            // TurnOver; tiles with a crime keep their turned state.
            if (!match.Tiles[i].IsCrime) {
                _tileObjects[i]->Board()->SetRotation(glm::vec3(0.0f));
                _tileObjects[i]->Board()->SetPosition(_tileObjects[i]->WorldPosition());
            }
        }
    });
    // Appended rather than joined, so the moves begin after the callback above. The panels and the
    // fading light are then joined to them, and all three start together.
    MoveAllTokenObjectsIfNeeded(*sequence, match, false);
    sequence->Join(_view.MoveLeftAllPlayers());
    sequence->Join(BoardTweens::LightIntensity(_board.SceneHandle(), Constants::LightIntensityNight,
                                               Constants::LightDuration)
                       ->SetEase(Ease::OutCubic));

    if (isJack || IsReplay()) {
        const auto jackId = match.FindJackPlayerId();
        // A record whose Jack has no token on the board simply gets no red light.
        if (auto* jack = TokenObject(jackId)) {
            sequence->Append(jack->SetRedLightEnable(true));
        }
        const auto crimable = match.FindCrimableTiles();
        // With no tile open to a crime Jack cannot act, and the night is passed over after a delay
        // instead.
        if (!crimable.empty()) {
            sequence->Append(_view.CutIn().ShowNightJackCanAct(match.Day, IsReplay()));
            sequence->AppendCallback([] {
                if (auto* sound = Sound()) {
                    sound->PlayFootstepSE();
                }
            });
            sequence->AppendCallback([this, crimable] {
                // Built when the callback runs and played on its own, so the main sequence goes on
                // to the skip button while tiles are still starting to float.
                auto floats = NewSequence();
                for (std::size_t k = 0; k < crimable.size(); ++k) {
                    for (const auto& tile : _tileObjects) {
                        if (tile->GetTileEntity().Position.IsSamePosition(crimable[k].Position)) {
                            // The tiles start 0.3 seconds apart in the order of the list: the
                            // first at 0, the second at 0.3, the third at 0.6.
                            floats->InsertCallback(0.3f * static_cast<float>(k),
                                                   [weak = std::weak_ptr<Objects::TileObject>(tile)] {
                                                       if (auto alive = weak.lock()) {
                                                           alive->StartFloating();
                                                       }
                                                   });
                        }
                    }
                }
                floats->Play();
            });
            if (!IsReplay()) {
                // In the tutorial the scenario decides whether the skip button can be pressed;
                // otherwise the record does.
                const bool usable = IsTutorial()
                                        ? Tutorial::TutorialScenarioManager::IsInteractableSkipButton(
                                              _tutorialUserInteractionScenario)
                                        : match.CanSkipCrime();
                sequence->Append(_view.ShowSkipButton(usable));
            }
            ChangePlayer(*sequence, match);
            AppendEndCallback(*sequence, true);
        } else {
            // The same number of seconds goes to the card and to the timer, so what is shown and
            // what happens stay in step.
            const int delay = Match::Common::Util::GetForceSkipInterval();
            sequence->Append(_view.CutIn().ShowNightJackCannotAct(match.Day, static_cast<float>(delay)));
            // A replay keeps to its stored steps: the step buttons move past this night.
            if (!IsTutorial() && !IsReplay()) {
                // Scheduled from a callback, so the delay starts when the queue gets here and not
                // when the record arrives.
                sequence->AppendCallback([this, delay] {
                    _timers.Add(_mainThread->Schedule(Platform::Rx::Seconds(delay), [this] {
                        // The timer may come due after the controller is disposed, and then
                        // nothing must be sent. Otherwise the night is committed with no tile
                        // chosen.
                        if (!_isDisposed) {
                            _viewModel->CommitCrime(std::nullopt, true);
                        }
                    }));
                });
            }
        }
    } else {
        const auto* mine = TokenObject(myId);
        // The camera goes to the ground point under the player's figure, with the height set to 0
        // so that a hop does not lift the view. Without a token it takes the midday pose.
        const auto pose = mine != nullptr
                              ? NightPose({mine->Board()->Position().x, 0.0f, mine->Board()->Position().z})
                              : MiddayPose(match);
        // Taken before the camera move is appended, so the card can be inserted at the same start
        // and show during the move instead of after it.
        const float nightStart = sequence->Duration();
        AppendCameraPose(*sequence, pose, 2.0f);
        sequence->Insert(nightStart, _view.CutIn().ShowNightNotJack(match.Day));
        sequence->AppendCallback([] {
            if (auto* sound = Sound()) {
                sound->PlayFootstepSE();
            }
        });
        AppendEndCallback(*sequence, false);
    }
    Enqueue(sequence);
}

// Appends one callback that clears the marks and draws them again from the record, so replaying a
// step or stepping back leaves no old marks behind.
void MatchController::MarkProvisionalVotes(Sequence& sequence, const MatchEntity& match) {
    // The marks are rebuilt when the sequence gets there, the last one popping in.
    sequence.AppendCallback([this, match] {
        _view.RemoveAllProvisionalVote();
        for (std::size_t i = 0; i < match.ProvisionalVotes.size(); ++i) {
            const auto& vote = match.ProvisionalVotes[i];
            const auto voter = match.Players.find(vote.VoterId);
            const auto voted = match.Players.find(vote.VotedId);
            // A vote that names a player missing from the record gets no mark.
            if (voter == match.Players.end() || voted == match.Players.end()) {
                continue;
            }
            // The last argument is true for the final entry alone: with three votes, i = 2 gives 3
            // == 3, and the first two marks appear without the pop.
            _view.ProvisionalVote(voter->second, voted->second, i + 1 == match.ProvisionalVotes.size());
        }
    });
}

void MatchController::OnProgressProvisionalVote(const MatchEntity& match) {
    // Cleared so that a final vote coming after this step is presented, even if one was shown
    // before.
    _isAlreadyShowedFinalVote = false;
    auto sequence = NewSequence();
    const float start = sequence->Duration();
    for (const auto& [id, token] : _detectiveTokenObjects) {
        // Inserted at one common time so that the hops end together; appending would stop the
        // tokens one after another.
        sequence->Insert(start, token->StopHopping());
    }
    MarkProvisionalVotes(*sequence, match);
    AppendPhaseCaption(*sequence, match);
    if (match.IsMyTurn(_viewModel->GetMyId()) && !IsReplay()) {
        sequence->Append(_view.Turn().ShowProvisionalVoteTurn());
        // After the turn card, so that the card's time is not taken from the player's.
        sequence->AppendCallback([this] { StartTimer(_viewModel->GetLatestMatch()); });
    }
    ChangePlayer(*sequence, match);
    sequence->Append(_view.SetInteractableVoteButtons(match.IsMyTurn(_viewModel->GetMyId()) && !IsReplay(),
                                                      _viewModel->GetMyId()));
    AppendEndCallback(*sequence, false);
    Enqueue(sequence);
}

// Restores the final vote for a player coming back to it. The buttons and marks are rebuilt
// without the opening card, and the buttons' usable state is not set here.
void MatchController::OnReturnFinalVote(const MatchEntity& match) {
    auto sequence = NewSequence();
    sequence->AppendCallback([] {
        if (auto* sound = Sound()) {
            sound->PlayBGM(BGMType::MatchUpTempo);
        }
    });
    AppendPhaseCaption(*sequence, match);
    // Has to come before the marks, which are drawn on these buttons.
    sequence->AppendCallback([this] { ShowVoteButtons(); });
    // The new vote buttons carry the provisional votes again.
    MarkProvisionalVotes(*sequence, match);
    // Back after voting: nothing is left to do but wait for the result, as right after the vote.
    if (!IsReplay() && match.IsFinishedFinalVote(_viewModel->GetMyId())) {
        sequence->Append(_view.CutIn().ShowWaitingFinalVotes());
        // Joined, so the panels move aside while the waiting card shows.
        sequence->Join(_view.MoveLeftAllPlayers());
    }
    Enqueue(sequence);
}

void MatchController::OnStartFinalVote(const MatchEntity& match) {
    // Every record of the vote names this again until the local player has voted; shown once.
    if (_isAlreadyShowedFinalVote) {
        return;
    }
    // Set when the sequence is built, not when it plays, so a second record arriving while the
    // first presentation is still queued is turned away as well.
    _isAlreadyShowedFinalVote = true;
    auto sequence = NewSequence();
    sequence->AppendCallback([this] {
        for (const auto& [id, token] : _detectiveTokenObjects) {
            // Each stop plays on its own, so the vote marks do not wait for the tokens to land.
            token->StopHopping()->Play();
        }
    });
    MarkProvisionalVotes(*sequence, match);
    sequence->Append(_view.MoveLeftAllPlayers());
    sequence->Append(_view.CutIn().ShowFinalVote());
    ChangePlayer(*sequence, match);
    AppendPhaseCaption(*sequence, match);
    // No turn is checked here, unlike in the provisional vote: the buttons are usable in any live
    // match and never in a replay.
    sequence->Append(_view.SetInteractableVoteButtons(!IsReplay(), _viewModel->GetMyId()));
    AppendEndCallback(*sequence, true);
    Enqueue(sequence);
}

// Presents the end of the match: the final votes, the most voted player's identity, then
// everyone's. The controller is disposed first, and the closing sequence is built and queued after
// that, so these steps must not count on anything Dispose has ended.
void MatchController::OnResult(const MatchEntity& match) {
    Dispose();
    // Cleared as soon as the result arrives, without waiting for the presentation to finish.
    Scripts::Common::MatchInProgress::MatchInProgressManager::Instance().Clear();

    auto sequence = NewSequence();
    sequence->AppendCallback([this] {
        _navigation.Send(Scripts::Common::Shell::NodyGameEvents::MatchResult);
        _view.HideVoteButtons();
    });
    sequence->Append(_view.Phase().HidePhase());
    // Captures by reference, which holds because it is called only while this method is still
    // building. The marks are appended, so the votes appear one by one, and a vote with an unknown
    // player is left out.
    auto voteMarks = [&](Sequence& into) {
        for (const auto& [voterId, vote] : match.FinalVotes) {
            const auto voter = match.Players.find(vote.VoterId);
            const auto voted = match.Players.find(vote.VotedId);
            if (voter != match.Players.end() && voted != match.Players.end()) {
                into.Append(_view.FinalVote(voter->second, voted->second));
            }
        }
    };
    // Solo shows the votes at once, with the panels moving beside the last of them. The other
    // types first announce the end of voting and bring the players to the centre, then show the
    // votes, pause for 1.5 seconds and move the players left.
    if (_matchType == MatchType::Solo) {
        voteMarks(*sequence);
        sequence->Join(_view.MoveRightAllPlayers());
    } else {
        sequence->Append(_view.CutIn().ShowEndFinalVote());
        sequence->Append(_view.MoveCenterPlayers());
        sequence->Join(_view.MoveRightAllPlayers());
        voteMarks(*sequence);
        sequence->AppendInterval(1.5f);
        sequence->Append(_view.MoveLeftPlayers());
    }
    // The record may name no most voted player, and then the unveiling is skipped.
    if (match.MostVotedPlayer) {
        sequence->Append(_view.UnveilIdentity(*match.MostVotedPlayer));
    }
    sequence->AppendCallback([] {
        if (auto* sound = Sound()) {
            sound->FadeOutBGM();
        }
    });
    sequence->AppendInterval(0.5f);
    sequence->Append(_view.ShowIdentities(match.Players));
    sequence->AppendCallback([this, match] {
        // The result is announced once, even if OnResult has queued this sequence more than once.
        // The flag is set before publishing, so a listener that leads back here finds it already
        // set.
        if (_resultShown) {
            return;
        }
        _resultShown = true;
        // The message carries its own copy of the record, so listeners can keep it after this
        // sequence is gone.
        _broker->Publish(MatchResultMessage{IsReplay(), match, _viewModel->GetMyId()});
        ResultShown.Invoke(match);
    });
    // Comes after the announcement, so listeners hear of the result before this last image is
    // shown.
    sequence->Append(_view.ShowJackAndManiacImage(match.Players));
    Enqueue(sequence);
}

}  // namespace Whitmoor::Scripts::Match::Scene
