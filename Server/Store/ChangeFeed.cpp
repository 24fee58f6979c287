/*
 * Published events wait in a queue guarded by the state's mutex, and one thread takes them off in
 * order and calls the subscribers outside that mutex. Each subscriber has its own call mutex and
 * an active flag, which its handle uses to wait out a running callback and switch off later ones.
 * Stopping lets the thread drain the queue before it is joined.
 */
#include "Server/Store/ChangeFeed.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <utility>

namespace Whitmoor::Server::Store {

struct ChangeFeed::Subscriber {
    std::function<void(const ChangeEvent&)> OnChange;
    std::atomic<bool> Active{true};
    // Held while a callback of this subscriber runs, so dropping the handle can wait for it.
    std::mutex CallMutex;
};

// Shared with the subscription handles, which may outlive the feed.
struct ChangeFeed::State {
    std::mutex Mutex;
    std::condition_variable Wake;
    std::deque<ChangeEvent> Queue;
    std::vector<std::shared_ptr<Subscriber>> Subscribers;
    bool Stopping = false;
    std::thread::id FeedThread;
};

class ChangeFeed::Subscription final : public IChangeSubscription {
public:
    Subscription(std::weak_ptr<State> state, std::shared_ptr<Subscriber> subscriber)
        : _state(std::move(state)), _subscriber(std::move(subscriber)) {}

    ~Subscription() override {
        bool onFeedThread = false;
        // The weak pointer fails to lock once the feed is gone; then there is no list to leave,
        // and only the flag is cleared.
        if (auto state = _state.lock()) {
            std::lock_guard lock(state->Mutex);
            auto& list = state->Subscribers;
            list.erase(std::remove(list.begin(), list.end(), _subscriber), list.end());
            onFeedThread = state->FeedThread == std::this_thread::get_id();
        }
        if (onFeedThread) {
            // Inside a callback, possibly our own: waiting for CallMutex would deadlock.
            _subscriber->Active = false;
        } else {
            // Waits for a callback in progress, so whatever it captured can be destroyed once this
            // returns. The state's mutex is already released here, because a running callback may
            // need it to publish or subscribe.
            std::lock_guard call(_subscriber->CallMutex);
            _subscriber->Active = false;
        }
    }

private:
    std::weak_ptr<State> _state;
    std::shared_ptr<Subscriber> _subscriber;
};

ChangeFeed::ChangeFeed() : _state(std::make_shared<State>()) {
    _thread = std::thread([this] { Run(); });
    // Run may already be waiting, so the id is written under the mutex. No callback can need it
    // earlier, since subscribing requires a constructed feed.
    std::lock_guard lock(_state->Mutex);
    _state->FeedThread = _thread.get_id();
}

ChangeFeed::~ChangeFeed() {
    Stop();
}

void ChangeFeed::Publish(std::vector<ChangeEvent> events) {
    if (events.empty()) {
        return;
    }
    {
        std::lock_guard lock(_state->Mutex);
        if (_state->Stopping) {
            return;
        }
        for (auto& event : events) {
            _state->Queue.push_back(std::move(event));
        }
    }
    _state->Wake.notify_one();
}

std::unique_ptr<IChangeSubscription> ChangeFeed::Subscribe(std::function<void(const ChangeEvent&)> onChange) {
    auto subscriber = std::make_shared<Subscriber>();
    subscriber->OnChange = std::move(onChange);
    {
        std::lock_guard lock(_state->Mutex);
        _state->Subscribers.push_back(subscriber);
    }
    return std::make_unique<Subscription>(_state, std::move(subscriber));
}

void ChangeFeed::Stop() {
    {
        std::lock_guard lock(_state->Mutex);
        _state->Stopping = true;
    }
    _state->Wake.notify_one();
    // False after an earlier Stop has joined the thread, so the destructor can call Stop again.
    if (_thread.joinable()) {
        _thread.join();
    }
}

void ChangeFeed::Run() {
    auto& state = *_state;
    std::unique_lock lock(state.Mutex);
    while (true) {
        state.Wake.wait(lock, [&] { return state.Stopping || !state.Queue.empty(); });
        // An empty queue after the wait means Stopping is set; while events remain, the loop goes
        // on delivering them.
        if (state.Queue.empty()) {
            return;
        }
        ChangeEvent event = std::move(state.Queue.front());
        state.Queue.pop_front();
        // A copy, so callbacks can change the list while it is walked; the shared pointers keep a
        // subscriber alive even if its handle is dropped meanwhile.
        const auto subscribers = state.Subscribers;
        lock.unlock();
        for (const auto& subscriber : subscribers) {
            std::lock_guard call(subscriber->CallMutex);
            // Catches a handle dropped after the copy was taken.
            if (!subscriber->Active) {
                continue;
            }
            // An exception leaving the thread's function would end the process; caught here, it
            // costs this subscriber one event and the others still get theirs.
            try {
                subscriber->OnChange(event);
            } catch (const std::exception& e) {
                spdlog::error("change subscriber failed on {}: {}", event.Path, e.what());
            }
        }
        lock.lock();
    }
}

}  // namespace Whitmoor::Server::Store
