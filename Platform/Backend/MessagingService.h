#pragma once
// The client's push messaging: with automatic token registration on, it asks the server for a
// registration token for the signed-in user (again for each new user, retrying after a growing
// delay on the timer scheduler when the server cannot be reached) and announces it; messages
// that arrive on the listen socket are announced as they come. Events are published on the
// network thread; consumers observe them where they need to. Any thread may call.

#include <atomic>
#include <optional>
#include <string>

#include "Platform/Backend/ApiClient.h"
#include "Platform/Backend/AuthSession.h"
#include "Platform/Backend/BackendSettings.h"
#include "Platform/Backend/ListenerConnection.h"
#include "Platform/Backend/PushMessage.h"
#include "Platform/Rx/BehaviorSubject.h"
#include "Platform/Rx/IScheduler.h"
#include "Platform/Rx/Observable.h"
#include "Platform/Rx/Subject.h"

namespace Whitmoor::Platform::Backend {

class MessagingService {
public:
    MessagingService(ApiClient& api, AuthSession& auth, ListenerConnection& listener,
                     const BackendSettings& settings, Rx::IScheduler& timers);
    ~MessagingService();
    MessagingService(const MessagingService&) = delete;
    MessagingService& operator=(const MessagingService&) = delete;

    void SetAutoTokenRegistration(bool enabled);
    bool AutoTokenRegistration() const { return _enabled; }

    // The token of the signed-in user: the latest one at once, then each new one.
    Rx::Observable<std::string> TokenReceived() const;
    Rx::Observable<PushMessage> MessageReceived() const { return _messages.AsObservable(); }

    void Shutdown();

private:
    struct State;
    void RequestToken();
    void Deliver(const Json& message);

    ApiClient& _api;
    AuthSession& _auth;
    ListenerConnection& _listener;
    BackendSettings _settings;
    Rx::IScheduler& _timers;
    std::atomic<bool> _enabled{false};
    std::shared_ptr<State> _state;
    Rx::BehaviorSubject<std::optional<std::string>> _token{std::nullopt};
    Rx::Subject<PushMessage> _messages;
    Rx::Disposable _authSubscription;
};

}  // namespace Whitmoor::Platform::Backend
