#pragma once
// Delivers committed changes to subscribers in the order they are published, on the feed's own
// thread, so a slow database never waits on a subscriber. Publish may be called from any thread;
// callbacks run only on the feed thread, one at a time.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Server/Store/IDocumentStore.h"

namespace Whitmoor::Server::Store {

class ChangeFeed {
public:
    ChangeFeed();
    ~ChangeFeed();
    ChangeFeed(const ChangeFeed&) = delete;
    ChangeFeed& operator=(const ChangeFeed&) = delete;

    void Publish(std::vector<ChangeEvent> events);

    // The subscriber sees every event published after this returns (and may see some published
    // just before). Dropping the handle stops delivery: once its destructor returns no callback
    // of it runs, unless it is dropped from inside a callback on the feed thread. So never drop
    // it while holding a lock that the callback takes.
    std::unique_ptr<IChangeSubscription> Subscribe(std::function<void(const ChangeEvent&)> onChange);

    // Delivers what is queued, then ends the thread. Later events are dropped.
    void Stop();

private:
    struct Subscriber;
    struct State;
    class Subscription;

    void Run();

    std::shared_ptr<State> _state;
    std::thread _thread;
};

}  // namespace Whitmoor::Server::Store
