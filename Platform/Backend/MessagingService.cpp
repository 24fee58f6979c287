/*
 * Gets a push registration token for the signed-in user and republishes messages that arrive on
 * the listen socket. Turning registration on, or a session change while it is on, leads to
 * RequestToken, which lets one request run at a time and schedules another after a failure. The
 * listener's message handler leads to Deliver, which turns the JSON into a PushMessage. Request
 * completions share State under its mutex and check Stopped before they publish or schedule.
 */
#include "Platform/Backend/MessagingService.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include <spdlog/spdlog.h>

#include "Platform/Rx/Errors.h"

namespace Whitmoor::Platform::Backend {

// What the token requests share with their completions, which may outlive the service.
struct MessagingService::State {
    std::mutex Mutex;
    std::condition_variable Idle;
    int RetriesRunning = 0;  // retry actions inside RequestToken; Shutdown waits for them
    bool Stopped = false;
    // Admits one request at a time: raised before the lock is released for the send, and cleared
    // first in the completion, whatever the result.
    bool Requesting = false;
    // Empty until a token arrives; while it equals the current user's id, no further request goes
    // out.
    std::string TokenUser;  // the user the current token was issued for
    int Attempts = 0;
    Rx::Disposable Retry;
};

MessagingService::MessagingService(ApiClient& api, AuthSession& auth, ListenerConnection& listener,
                                   const BackendSettings& settings, Rx::IScheduler& timers)
    : _api(api),
      _auth(auth),
      _listener(listener),
      _settings(settings),
      _timers(timers),
      _state(std::make_shared<State>()) {
    _listener.SetMessageHandler([this](const Json& message) { Deliver(message); });
    _authSubscription = _auth.StateChanged().Subscribe([this](const Rx::Unit&) {
        if (_enabled) {
            RequestToken();
        }
    });
}

MessagingService::~MessagingService() {
    Shutdown();
}

void MessagingService::Shutdown() {
    _authSubscription.Dispose();
    std::unique_lock lock(_state->Mutex);
    // From here on RequestToken returns at once, and a completion that takes the mutex later
    // neither publishes a token nor schedules a retry.
    _state->Stopped = true;
    _state->Retry.Dispose();
    // A retry already past its check uses this service; it must be done before the service goes.
    _state->Idle.wait(lock, [this] { return _state->RetriesRunning == 0; });
}

void MessagingService::SetAutoTokenRegistration(bool enabled) {
    _enabled = enabled;
    // The socket carries the messages, so it stays open while messaging is on.
    _listener.SetKeepOpen(enabled);
    if (enabled) {
        RequestToken();
    }
}

Rx::Observable<std::string> MessagingService::TokenReceived() const {
    // The subject starts with an empty optional, which a new subscriber would otherwise receive
    // first. The filter removes it, so the dereference that follows has a value.
    return _token.AsObservable()
        .Where([](const std::optional<std::string>& token) { return token.has_value(); })
        .Select([](const std::optional<std::string>& token) { return *token; });
}

void MessagingService::RequestToken() {
    std::unique_lock lock(_state->Mutex);
    if (_state->Stopped || _state->Requesting) {
        return;
    }
    auto user = _auth.CurrentUser();
    if (!user || _state->TokenUser == user->UserId) {
        return;  // signed out (the sign-in's state change asks again), or the token is current
    }
    _state->Requesting = true;
    // Released before the send because the completion locks the same mutex, which isn't recursive.
    lock.unlock();
    _api.Send(
        ApiClient::Call{"POST", "/v1/messaging/token", Json::object(), true, std::nullopt},
        [this, state = _state, userId = user->UserId](BackendResult<Json> result) {
            std::unique_lock lock(state->Mutex);
            state->Requesting = false;
            if (state->Stopped) {
                return;
            }
            if (result.Ok() && result.Value().contains("token") && result.Value()["token"].is_string()) {
                state->TokenUser = userId;
                state->Attempts = 0;
                // Subscribers may call back into this service from OnNext, so the mutex is let go
                // before the token is published.
                lock.unlock();
                // The token is a credential of this device: announced, never logged.
                _token.OnNext(result.Value()["token"].get<std::string>());
                return;
            }
            // An answer without a token counts as a failure too. The delay doubles each time:
            // starting from 1 s, the third failure in a row finds Attempts at 2 and waits 4 s,
            // unless the maximum is lower.
            const auto delay = std::min<Rx::Duration>(
                _settings.ReconnectInitialDelay * (std::int64_t{1} << std::min(state->Attempts, 20)),
                _settings.ReconnectMaxDelay);
            state->Attempts = std::min(state->Attempts + 1, 30);
            spdlog::warn("No push registration token yet ({}); asking again in {} ms",
                         result.Ok() ? "an answer without a token" : Rx::ErrorMessage(result.Error()),
                         std::chrono::duration_cast<std::chrono::milliseconds>(delay).count());
            state->Retry = _timers.Schedule(delay, [this, weak = std::weak_ptr<State>(state)] {
                auto alive = weak.lock();
                if (!alive) {
                    return;
                }
                {
                    std::lock_guard retryLock(alive->Mutex);
                    if (alive->Stopped) {
                        return;
                    }
                }
                if (_enabled) {
                    RequestToken();
                }
            });
        });
}

void MessagingService::Deliver(const Json& message) {
    PushMessage push;
    push.Id = message.value("id", std::string());
    push.From = message.value("from", std::string());
    push.Title = message.value("title", std::string());
    push.Body = message.value("body", std::string());
    // Anything but an object is left out, and Data keeps its default.
    if (message.contains("data") && message["data"].is_object()) {
        push.Data = message["data"];
    }
    push.SentAt = message.value("sentAt", std::string());
    _messages.OnNext(push);
}

}  // namespace Whitmoor::Platform::Backend
