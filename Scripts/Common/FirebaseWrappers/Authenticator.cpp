/*
 * Keeps track of the signed-in user and hands it to subscribers. A user reaches CurrentUser by
 * three routes: AuthStateChanged when the client reports a change, CheckLogin when a user already
 * exists, and the completion of LoginAnonymously. A failed sign-in goes from that completion to
 * LoginErrors, and WaitForUser joins both streams for one waiting subscriber. The shared parts
 * live in State, which a pending completion keeps alive after the Authenticator itself is gone.
 */
#include "Scripts/Common/FirebaseWrappers/Authenticator.h"

#include <mutex>
#include <stdexcept>

#include <spdlog/spdlog.h>

#include "Platform/Backend/BackendError.h"
#include "Platform/Rx/Errors.h"
#include "Scripts/Common/FirebaseWrappers/FirebaseException.h"
#include "Scripts/Common/FirebaseWrappers/FirebaseThreads.h"

namespace Whitmoor::Scripts::Common::FirebaseWrappers {

using Platform::Backend::BackendClient;
using Platform::Backend::BackendError;
using Platform::Backend::BackendResult;

// A missing client throws before the instance is stored, so a later call tries again. The lock
// keeps two first callers from each building an instance.
Authenticator& Authenticator::Singleton() {
    static std::mutex mutex;
    static std::unique_ptr<Authenticator> instance;
    std::lock_guard lock(mutex);
    if (!instance) {
        auto client = BackendClient::Default();
        if (!client) {
            throw std::logic_error("The backend client must be set up before the Authenticator is used");
        }
        instance = std::make_unique<Authenticator>(std::move(client));
    }
    return *instance;
}

struct Authenticator::State {
    explicit State(std::shared_ptr<BackendClient> client) : Client(std::move(client)) {}

    std::shared_ptr<BackendClient> Client;
    std::mutex Mutex;
    User LastUser;  // the user the state-change handler saw last
    Platform::Rx::BehaviorSubject<User> CurrentUser{nullptr};
    Platform::Rx::Subject<std::exception_ptr> LoginErrors;

    // Acts only on a change from LastUser. From empty to user A it logs and publishes A; a second
    // call with A returns early; a change to null logs the sign-out of A and publishes nothing.
    void AuthStateChanged() {
        User signedIn;
        {
            std::lock_guard lock(Mutex);
            auto current = Client->Auth().CurrentUser();
            if (current == LastUser) {
                return;
            }
            const bool isSignedIn = current != nullptr;
            if (!isSignedIn && LastUser) {
                spdlog::info("Signed out {}", LastUser->UserId);
            }
            // Replaced only after the sign-out message, which needs the old user's id.
            LastUser = current;
            if (isSignedIn) {
                spdlog::info("Signed in {}", LastUser->UserId);
                signedIn = LastUser;
            }
        }
        // Published after the lock is released, so a subscriber that leads back into this handler
        // does not block on the mutex.
        if (signedIn) {
            CurrentUser.OnNext(signedIn);
        }
    }
};

Authenticator::Authenticator(std::shared_ptr<BackendClient> client)
    : _state(std::make_shared<State>(std::move(client))), CurrentUser(_state->CurrentUser) {
    // Subscribing before the direct call below means a change between the two is not missed; if
    // both see the same user, LastUser drops the repeat. The weak pointer keeps the subscription
    // from holding State alive.
    _stateSubscription = _state->Client->Auth().StateChanged().Subscribe(
        [weak = std::weak_ptr<State>(_state)](const Platform::Rx::Unit&) {
            if (auto state = weak.lock()) {
                state->AuthStateChanged();
            }
        });
    _state->AuthStateChanged();
}

Authenticator::~Authenticator() {
    _stateSubscription.Dispose();
}

std::optional<std::string> Authenticator::GetUserId() const {
    if (auto user = _state->Client->Auth().CurrentUser()) {
        return user->UserId;
    }
    return std::nullopt;
}

void Authenticator::CheckLogin() {
    if (auto user = _state->Client->Auth().CurrentUser()) {
        // Published even when the handler already did, so a waiting subscriber proceeds.
        CurrentUser.OnNext(user);
        return;
    }
    LoginAnonymously();
}

void Authenticator::LoginAnonymously() {
    spdlog::info("login anonymously");
    // The completion owns State and moves its work to a worker thread. A cancelled sign-in differs
    // from other failures only in its log text; both reach LoginErrors.
    _state->Client->SignInAnonymously([state = _state](BackendResult<User> result) {
        FirebaseThreads::Worker().Schedule([state, result] {
            if (result.Ok()) {
                state->CurrentUser.OnNext(result.Value());
                return;
            }
            const auto* failure = BackendError::Find(result.Error());
            if (failure != nullptr && failure->IsCancelled()) {
                spdlog::error("SignInAnonymouslyAsync was canceled.");
            } else {
                spdlog::error("SignInAnonymouslyAsync encountered an error: {}",
                              Platform::Rx::ErrorMessage(result.Error()));
            }
            state->LoginErrors.OnNext(std::make_exception_ptr(
                FirebaseException(Platform::Rx::ErrorMessage(result.Error()), result.Error())));
        });
    });
}

Platform::Rx::Observable<std::exception_ptr> Authenticator::LoginErrors() const {
    return _state->LoginErrors.AsObservable();
}

Platform::Rx::Observable<Authenticator::User> Authenticator::WaitForUser() const {
    auto users = CurrentUser.AsObservable().Where([](const User& user) { return user != nullptr; }).Take(1);
    auto errors = _state->LoginErrors.AsObservable();
    return Platform::Rx::Observable<User>([users, errors](const Platform::Rx::Subscriber<User>& down) {
        // Errors are subscribed first, since a known user may answer as soon as users is
        // subscribed, and a failure between the two steps would otherwise be lost.
        down.Add(errors.Subscribe([down](const std::exception_ptr& error) { down.OnError(error); }));
        users.SubscribeWith(down);
        return Platform::Rx::Disposable();
    });
}

}  // namespace Whitmoor::Scripts::Common::FirebaseWrappers
