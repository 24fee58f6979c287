/*
 * Turns each received message into one animation sequence and hands it to the shared queue, which
 * decides when it plays. Start subscribes and OnDestroy ends the subscription; between them
 * messages reach Present on the main-thread scheduler. The view is watched through a weak pointer,
 * both when a sequence is built and when it begins.
 */
#include "Scripts/Match/MatchFound/MatchFoundController.h"

#include <utility>

#include "Platform/Engine/App/EngineContext.h"
#include "Platform/Rx/MainThreadScheduler.h"
#include "Platform/Rx/MessageBroker.h"
#include "Scripts/Common/Util/AnimationQueue.h"
#include "Scripts/Match/MatchFound/MatchFoundView.h"
#include "Scripts/Match/UI/ViewSequence.h"

namespace Whitmoor::Scripts::Match::MatchFound {

// A null scheduler is kept as null here and resolved in Start, where the node's context is
// consulted.
MatchFoundController::MatchFoundController(MatchFoundView& view, Platform::Rx::MessageBroker* broker,
                                           Platform::Rx::IScheduler* mainThread,
                                           Common::Util::AnimationQueue* queue, std::string name)
    : Node(std::move(name)),
      _viewNode(view.Weak()),
      _view(&view),
      _broker(broker != nullptr ? broker : &Platform::Rx::MessageBroker::Default()),
      _mainThread(mainThread),
      _queue(queue != nullptr ? queue : &Common::Util::AnimationQueue::Instance()) {}

void MatchFoundController::Start() {
    if (_mainThread == nullptr) {
        auto* context = Context();
        _mainThread = context != nullptr && context->scheduler != nullptr
                          ? static_cast<Platform::Rx::IScheduler*>(context->scheduler)
                          : &Platform::Rx::MainThreadScheduler::Instance();
    }
    // Messages may be published from any thread, hence the hop before Present. The callback holds
    // a bare this, so the subscription must not outlive the node.
    _subscriptions.Add(_broker->Receive<MatchFoundMessage>()
                           .ObserveOn(*_mainThread)
                           .Subscribe([this](const MatchFoundMessage& message) { Present(message); }));
}

void MatchFoundController::OnDestroy() {
    _subscriptions.Dispose();
}

std::shared_ptr<Platform::Tween::Sequence> MatchFoundController::Present(const MatchFoundMessage& message) {
    // With the view gone nothing is queued, and the caller gets null.
    if (_viewNode.expired()) {
        return nullptr;
    }
    auto sequence = UI::ViewSequence::Create(*_view);
    // The screen stays hidden until its turn comes; the board's start hides it again.
    auto* view = _view;
    // Checked again when the callback runs, since the view may be destroyed while the sequence
    // waits.
    sequence->AppendCallback([weak = _viewNode, view] {
        if (!weak.expired()) {
            view->SetActive(true);
        }
    });
    sequence->Append(_view->SetPlayers(message.Players, message.MyId));
    // If MyId is not among the players, the slots still appear and the identity part is left out.
    if (const auto mine = message.Players.find(message.MyId); mine != message.Players.end()) {
        sequence->Append(_view->ShowIdentity(mine->second));
    }
    _queue->AddToQueue(sequence);
    return sequence;
}

}  // namespace Whitmoor::Scripts::Match::MatchFound
