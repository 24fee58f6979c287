/*
 * Moves the tutorial along as a chain of bus messages, taps and timers. SetScenario builds a step
 * and ShowMessage puts up its current message; a tap then leads through OnTap to Next for another
 * message or to Last, which ends the step or hands it to the AI players. EndScenario clears the
 * screen and schedules the following SetScenario, which closes the loop. _scenario holds the step
 * last shown, and animation callbacks run from a shared queue, so they may find that it has moved
 * on.
 */
#include "Scripts/Match/TutorialUI/TutorialController.h"

#include <utility>

#include "Platform/Engine/App/EngineContext.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Rx/MainThreadScheduler.h"
#include "Platform/Rx/MessageBroker.h"
#include "Platform/Tween/Sequence.h"
#include "Scripts/Common/Util/AnimationQueue.h"
#include "Scripts/Match/Tutorial/Messages/TutorialActivateMessage.h"
#include "Scripts/Match/Tutorial/Messages/TutorialEndAIMoveMessage.h"
#include "Scripts/Match/Tutorial/Messages/TutorialEndAIProvisionalVoteMessage.h"
#include "Scripts/Match/Tutorial/Messages/TutorialEndScenarioMessage.h"
#include "Scripts/Match/Tutorial/Messages/TutorialForceSkipCrimeMessage.h"
#include "Scripts/Match/Tutorial/Messages/TutorialStartAIMoveMessage.h"
#include "Scripts/Match/Tutorial/Messages/TutorialStartAIProvisionalVoteMessage.h"
#include "Scripts/Match/Tutorial/Messages/TutorialStartScenarioMessage.h"
#include "Scripts/Match/Tutorial/Messages/TutorialStartUserInteractionMessage.h"
#include "Scripts/Match/Tutorial/TutorialScenarioManager.h"
#include "Scripts/Match/TutorialUI/TutorialMessageView.h"
#include "Scripts/Match/TutorialUI/TutorialSpotlightView.h"
#include "Scripts/Match/TutorialUI/TutorialView.h"
#include "Scripts/Match/UI/MatchUIStyle.h"

namespace Whitmoor::Scripts::Match::TutorialUI {

using Platform::Tween::Sequence;
using Tutorial::MessagePositionType;
using Tutorial::TutorialScenarioManager;

// The view is held by reference and must outlive this node. The scheduler, bus and queue stay null
// until Start, so no step may be shown before that.
TutorialController::TutorialController(TutorialView& view, Settings settings, std::string name)
    : Node(std::move(name)), _view(view), _settings(std::move(settings)) {}

TutorialController::~TutorialController() = default;

void TutorialController::Start() {
    auto* context = Context();
    _mainThread = _settings.MainThread;
    if (_mainThread == nullptr) {
        // Without a scheduler in the settings the engine context's is used, and without that the
        // process-wide main-thread one.
        _mainThread = context != nullptr && context->scheduler != nullptr
                          ? static_cast<Platform::Rx::IScheduler*>(context->scheduler)
                          : &Platform::Rx::MainThreadScheduler::Instance();
    }
    _broker = _settings.Broker != nullptr ? _settings.Broker : &Platform::Rx::MessageBroker::Default();
    _queue = &Scripts::Common::Util::AnimationQueue::Instance();

    // Delivered at once: the start of step 0 is published right after the activation.
    _subscriptions.Add(_broker->Receive<Tutorial::TutorialActivateMessage>().Subscribe(
        [this](const Tutorial::TutorialActivateMessage& message) {
            // A second activation is ignored, because Activate would subscribe again and each step
            // message would be handled twice.
            if (message.IsActive && !_isActive && !IsDestroyed()) {
                Activate();
            }
        }));
}

// The handlers and timers capture this, so they must go with the node; a next-step timer may still
// be pending here.
void TutorialController::OnDestroy() {
    _tapSubscription.Dispose();
    _subscriptions.Dispose();
    _timers.Dispose();
}

void TutorialController::Activate() {
    _isActive = true;
    _view.SetActive(true);
    _subscriptions.Add(_broker->Receive<Tutorial::TutorialStartScenarioMessage>().Subscribe(
        [this](const Tutorial::TutorialStartScenarioMessage& message) { SetScenario(message.Scenario); }));
    // Three different messages can end a step, depending on whether it waited for AI moves, AI
    // votes or the player; all lead to EndScenario.
    _subscriptions.Add(_broker->Receive<Tutorial::TutorialEndAIMoveMessage>().Subscribe(
        [this](const Tutorial::TutorialEndAIMoveMessage& message) { EndScenario(message.Scenario); }));
    _subscriptions.Add(_broker->Receive<Tutorial::TutorialEndAIProvisionalVoteMessage>().Subscribe(
        [this](const Tutorial::TutorialEndAIProvisionalVoteMessage& message) {
            EndScenario(message.Scenario);
        }));
    _subscriptions.Add(_broker->Receive<Tutorial::TutorialEndScenarioMessage>().Subscribe(
        [this](const Tutorial::TutorialEndScenarioMessage& message) { EndScenario(message.Scenario); }));
}

// Also called by the timer from EndScenario. An invalid step throws before the assignment, so the
// step shown until then stays in _scenario.
void TutorialController::SetScenario(int scenario) {
    if (IsDestroyed()) {
        return;
    }
    _scenario = TutorialScenarioManager::MakeScenarioEntity(scenario);
    ShowMessage();
}

// Needs a step in _scenario, with CurrentStep still within its messages.
TutorialMessageView& TutorialController::CurrentMessageView() {
    return _view.MessageView(_scenario->GetCurrentMessageEntity().PositionType);
}

void TutorialController::ShowMessage() {
    // Removes the handler of the message before; the branch that waits for the player sets no new
    // one.
    _tapSubscription.Clear();
    const auto& entity = *_scenario;
    const auto& message = entity.GetCurrentMessageEntity();
    auto& chosen = _view.MessageView(message.PositionType);
    for (auto position :
         {MessagePositionType::Top, MessagePositionType::Middle, MessagePositionType::Bottom}) {
        // The chosen box is switched off as well and then on again below, so no message can stay
        // up in another box.
        _view.MessageView(position).SetActive(false);
    }
    chosen.SetActive(true);
    // Each message fades in anew, also when it replaces one in the same box.
    chosen.SetOpacity(0.0f);
    chosen.SetText(message.Message);

    auto sequence = Own(Sequence::Create());
    if (entity.IsLastSection() && entity.NeedUserInteraction) {
        // The message stays up until the player has acted; taps on it do nothing.
        chosen.SetTapTextVisible(false);
        // Goes out at once, while the spotlight waits for the queue, so the receiver may act
        // before the spotlight is up.
        _broker->Publish(Tutorial::TutorialStartUserInteractionMessage{entity.Scenario});
        // The step number is copied, because _scenario may hold another step by the time the queue
        // runs this.
        sequence->AppendCallback([this, scenario = entity.Scenario] { PrepareSpotlight(scenario); });
        sequence->Join(chosen.Show());
        sequence->AppendCallback([this] { _view.TapButton().SetActive(false); });
    } else {
        chosen.SetTapTextVisible(true);
        _tapSubscription.Set(_view.TapButton().Clicked.Subscribe([this] { OnTap(); }));
        // After a tap, Next and Last leave the button off; it comes back only when this message
        // has finished appearing.
        sequence->Append(chosen.Show());
        sequence->AppendCallback([this] { _view.TapButton().SetActive(true); });
    }
    _queue->AddToQueue(sequence);
}

void TutorialController::OnTap() {
    // One tap per second, across messages too, so a double tap never skips a message.
    const double now = _mainThread->Clock().NowSeconds();
    // Before the first tap _lastTap is empty, so that tap passes. After one at 10.0 s, a tap at
    // 10.6 s is refused and one at 11.0 s passes. A refused tap does not move _lastTap, so steady
    // tapping still advances.
    if (_lastTap && now - *_lastTap < TapThrottleSeconds) {
        return;
    }
    _lastTap = now;
    // Removed before either branch, so one message cannot be answered twice; Next sets a new
    // handler through ShowMessage.
    _tapSubscription.Clear();
    if (_scenario->IsLastSection()) {
        Last();
    } else {
        Next();
    }
}

// OnTap calls this only when another message follows, so the raised CurrentStep stays in range.
// Step 0 goes from 0 to 1 to 2, and the third tap goes to Last.
void TutorialController::Next() {
    _view.TapButton().SetActive(false);
    ++_scenario->CurrentStep;
    ShowMessage();
}

// Reached only by steps that do not wait for the player: 0, 4, 6, 10 and 12 hand over to the AI
// players, 8 forces the skip and then ends, and 15 simply ends.
void TutorialController::Last() {
    _view.TapButton().SetActive(false);
    const int scenario = _scenario->Scenario;
    if (_scenario->NeedAIMove || _scenario->NeedAIProvisionalVotes) {
        auto sequence = Own(Sequence::Create());
        // Queued before the request goes out, since the answer may arrive, and end the step, while
        // Publish is still running.
        sequence->Append(CurrentMessageView().Hide());
        _queue->AddToQueue(sequence);
        // The step ends when the model reports the moves or votes done.
        if (_scenario->NeedAIMove) {
            _broker->Publish(Tutorial::TutorialStartAIMoveMessage{scenario});
        } else {
            _broker->Publish(Tutorial::TutorialStartAIProvisionalVoteMessage{scenario});
        }
        // Going on to EndScenario here would end the step early, and the model's report would then
        // schedule the next step a second time.
        return;
    }
    if (_scenario->NeedForceSkipCrime) {
        _broker->Publish(Tutorial::TutorialForceSkipCrimeMessage{scenario});
    }
    EndScenario(scenario);
}

// The first match wins: tile, skip button, then provisional vote. Step 14 matches none and gets no
// spotlight.
void TutorialController::PrepareSpotlight(int scenario) {
    auto& spotlight = _view.SpotlightView();
    // Both targets are reset first, or Update would keep moving the spotlight to the previous
    // step's target.
    _spotlightTile = nullptr;
    _spotlightVote.reset();
    if (auto* tile = TutorialScenarioManager::GetTileObject(scenario)) {
        tile->StartHighlight();
        _spotlightTile = tile;
        spotlight.SetText(UI::Style::Term(SelectTileTerm));
        // Placed before it is shown, so it does not appear at its old position.
        PlaceSpotlight();
        spotlight.Show();
    } else if (TutorialScenarioManager::IsInteractableSkipButton(scenario)) {
        spotlight.SetText(UI::Style::Term(SelectSkipTerm));
        // Set only once: with no tile or vote recorded, PlaceSpotlight leaves this target alone.
        spotlight.SetTarget(_view.SkipCrimeSpotlightPoint());
        spotlight.Show();
    } else if (_scenario && _scenario->Scenario == scenario && _scenario->NeedProvisionalVote) {
        for (const auto& [id, vote] : TutorialScenarioManager::GetVoteViews()) {
            if (vote != nullptr) {
                // Sets each button either way, so the target becomes usable even if it was off.
                // Its id in the map must match exactly, or no button stays usable.
                vote->SetInteractable(id == ProvisionalVoteTarget);
            }
        }
        // A marker over the one usable button, where the scene can say where it is.
        if (_settings.VotePoint && _settings.VotePoint(ProvisionalVoteTarget)) {
            _spotlightVote = ProvisionalVoteTarget;
            spotlight.SetText(UI::Style::Term(SelectVoteTerm));
            PlaceSpotlight();
            spotlight.Show();
        }
    }
}

bool TutorialController::PlaceSpotlightBesidePopUp() {
    // An unset callback counts as no pop-up, and the caller then falls back to the tile.
    const auto place = _settings.ConfirmPlace ? _settings.ConfirmPlace() : std::nullopt;
    if (!place) {
        return false;
    }
    // Beside the pop-up at its button's height, so that neither the button nor the question is
    // hidden: on the left where there is room right of the player views, else on the right.
    constexpr float reach = TutorialSpotlightView::Width + TutorialSpotlightView::Height;
    const float left = place->PopUp.x - PopUpGap;
    auto& spotlight = _view.SpotlightView();
    // With a pop-up at x = 800 the tip would be at 788, so the left side is taken when reach is at
    // most 338. Otherwise, for a width of 400, the tip goes to 800 + 400 + 12 = 1212.
    if (left - reach >= LeftColumnRight) {
        spotlight.SetTarget({left, place->Button.y}, TutorialSpotlightView::Pointing::Right);
    } else {
        spotlight.SetTarget({place->PopUp.x + place->PopUp.width + PopUpGap, place->Button.y},
                            TutorialSpotlightView::Pointing::Left);
    }
    return true;
}

// An open pop-up comes before the tile. When no point can be had, the spotlight keeps its last
// target.
void TutorialController::PlaceSpotlight() {
    std::optional<glm::vec2> point;
    if (_spotlightTile != nullptr && PlaceSpotlightBesidePopUp()) {
        return;
    }
    if (_spotlightTile != nullptr && _settings.TilePoint) {
        point = _settings.TilePoint(*_spotlightTile, TileTopHeight);
        if (point) {
            point->y += SpotlightOffsetY;
            const float top = point->y + TutorialSpotlightView::Height + TutorialSpotlightView::BobHeight;
            // For a tile top at y = 900 the tip is at 924, and the limit is 1080 - 12 = 1068, so
            // height and bob together may take up to 144.
            if (top > CanvasHeight - TopMargin) {
                // No room above: point up at the tile's centre from below it.
                if (const auto base = _settings.TilePoint(*_spotlightTile, 0.0f)) {
                    // With the tile's centre at y = 700 the tip goes to 676. If that point is not
                    // available, the target above the tile is used after all.
                    _view.SpotlightView().SetTarget({base->x, base->y - SpotlightOffsetY},
                                                    TutorialSpotlightView::Pointing::Up);
                    return;
                }
            }
        }
    } else if (_spotlightVote && _settings.VotePoint) {
        point = _settings.VotePoint(*_spotlightVote);
    }
    if (point) {
        _view.SpotlightView().SetTarget(*point);
    }
}

// Also picks up the confirm pop-up opening or closing, which moves the spotlight beside it or back
// to the tile.
void TutorialController::Update(double /*deltaSeconds*/) {
    if (_view.SpotlightView().IsActiveSelf()) {
        PlaceSpotlight();
    }
}

// Each call schedules a next step, so a step must be ended just once. The tile is found from the
// number passed in, the message from _scenario.
void TutorialController::EndScenario(int scenario) {
    if (IsDestroyed()) {
        return;
    }
    if (auto* tile = TutorialScenarioManager::GetTileObject(scenario)) {
        tile->StopHighlight();
    }
    // Cleared before the spotlight is hidden, so while it is still active Update finds no target
    // and leaves it in place.
    _spotlightTile = nullptr;
    _spotlightVote.reset();
    if (_scenario) {
        auto& message = CurrentMessageView();
        if (message.IsActiveSelf()) {
            message.Hide();
        }
    }
    if (_view.SpotlightView().IsActiveSelf()) {
        _view.SpotlightView().Hide();
    }
    // After step 15 nothing is scheduled and the tutorial stops here.
    if (scenario + 1 > TutorialScenarioManager::LastScenario) {
        return;
    }
    _timers.Add(_mainThread->Schedule(Platform::Rx::Seconds(NextScenarioDelaySeconds),
                                      [this, scenario] { SetScenario(scenario + 1); }));
}

}  // namespace Whitmoor::Scripts::Match::TutorialUI
