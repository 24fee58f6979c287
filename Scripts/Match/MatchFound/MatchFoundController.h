#pragma once
// Shows the match-found screen: on each MatchFoundMessage it queues one sequence on the animation
// queue, the player slots and then the local player's identity. Lives in the match scene beside
// its view. Main thread only.

#include <memory>
#include <string>

#include "Platform/Engine/Scene/Node.h"
#include "Platform/Rx/CompositeDisposable.h"
#include "Platform/Tween/Sequence.h"
#include "Scripts/Match/MatchFound/MatchFoundMessage.h"

namespace Whitmoor::Platform::Rx {
class IScheduler;
class MessageBroker;
}  // namespace Whitmoor::Platform::Rx

namespace Whitmoor::Scripts::Common::Util {
class AnimationQueue;
}  // namespace Whitmoor::Scripts::Common::Util

namespace Whitmoor::Scripts::Match::MatchFound {

class MatchFoundView;

class MatchFoundController : public Platform::Engine::Node {
public:
    // Null bus, scheduler or queue: the process-wide ones (the scheduler: the frame loop's when
    // the node is in a scene).
    explicit MatchFoundController(MatchFoundView& view, Platform::Rx::MessageBroker* broker = nullptr,
                                  Platform::Rx::IScheduler* mainThread = nullptr,
                                  Scripts::Common::Util::AnimationQueue* queue = nullptr,
                                  std::string name = "MatchFoundController");

    // Builds the screen's sequence for a message and queues it; returns it.
    std::shared_ptr<Platform::Tween::Sequence> Present(const MatchFoundMessage& message);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    std::weak_ptr<Node> _viewNode;
    MatchFoundView* _view;
    Platform::Rx::MessageBroker* _broker;
    Platform::Rx::IScheduler* _mainThread;
    Scripts::Common::Util::AnimationQueue* _queue;
    Platform::Rx::CompositeDisposable _subscriptions;
};

}  // namespace Whitmoor::Scripts::Match::MatchFound
