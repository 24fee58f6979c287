#pragma once
// Anonymous sign-in for the whole process: publishes the signed-in user on CurrentUser (a
// behaviour subject, so late subscribers still get the user). The anonymous user persists
// between runs in the backend client's credential store, so after the first run CheckLogin finds
// a user and publishes it without a request. Sign-in failures are logged and published on
// LoginErrors, which WaitForUser turns into an error for the waiting start-up step. The
// singleton is created under a process-wide lock; the state-change handler and sign-in
// completions run on other threads (consumers observe on the main thread).

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Backend/BackendClient.h"
#include "Platform/Backend/BackendUser.h"
#include "Platform/Rx/BehaviorSubject.h"
#include "Platform/Rx/Observable.h"
#include "Platform/Rx/Subject.h"

namespace Whitmoor::Scripts::Common::FirebaseWrappers {

class Authenticator {
    // Shared with the state-change handler and sign-in completions, which may outlive an instance.
    struct State;
    std::shared_ptr<State> _state;

public:
    using User = Platform::Backend::BackendUserPtr;

    // The one instance, on the process's default backend client; created on first use.
    static Authenticator& Singleton();

    // Takes the client's authentication service and runs the state-change handler once at once.
    explicit Authenticator(std::shared_ptr<Platform::Backend::BackendClient> client);
    ~Authenticator();
    Authenticator(const Authenticator&) = delete;
    Authenticator& operator=(const Authenticator&) = delete;

    // The current user's id, or nothing when nobody is signed in.
    std::optional<std::string> GetUserId() const;
    // Signs in when there is no current user; otherwise publishes the current user.
    void CheckLogin();
    void LoginAnonymously();

    // Starts empty (null); each signed-in user is published, repeats included.
    Platform::Rx::BehaviorSubject<User> CurrentUser;
    // Each failed or cancelled sign-in.
    Platform::Rx::Observable<std::exception_ptr> LoginErrors() const;
    // The first signed-in user (at once when there is one), or the next sign-in failure as an
    // error. Subscribe before calling CheckLogin.
    Platform::Rx::Observable<User> WaitForUser() const;

private:
    Platform::Rx::Disposable _stateSubscription;
};

}  // namespace Whitmoor::Scripts::Common::FirebaseWrappers
