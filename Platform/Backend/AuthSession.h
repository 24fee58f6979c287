#pragma once
// The signed-in anonymous user of one client: loaded from the credential store when the client
// starts (so the same player returns), replaced by a sign-in, dropped when the server refuses
// its token. The token never leaves this class except as the Authorization header value.
// Thread-safe; StateChanged publishes on the thread that made the change (the network thread).

#include <mutex>
#include <optional>
#include <string>

#include "Platform/Backend/BackendUser.h"
#include "Platform/Backend/ICredentialStore.h"
#include "Platform/Rx/Observable.h"
#include "Platform/Rx/Subject.h"
#include "Platform/Rx/Unit.h"

namespace Whitmoor::Platform::Backend {

class AuthSession {
public:
    // The store must outlive the session.
    explicit AuthSession(ICredentialStore& store);

    // Null when nobody is signed in.
    BackendUserPtr CurrentUser() const;
    // After every sign-in and sign-out.
    Rx::Observable<Rx::Unit> StateChanged() const { return _stateChanged.AsObservable(); }

    // "Bearer TOKEN", or nothing when signed out.
    std::optional<std::string> Authorization() const;
    // Keeps and stores new credentials; a new user object even for the same id.
    BackendUserPtr Adopt(const StoredCredentials& credentials);
    // The server refused this Authorization value: sign out if it is still the current one, so
    // the next sign-in starts afresh instead of failing forever.
    void Rejected(const std::string& authorization);

private:
    ICredentialStore& _store;
    mutable std::mutex _mutex;
    BackendUserPtr _user;
    std::string _token;
    Rx::Subject<Rx::Unit> _stateChanged;
};

}  // namespace Whitmoor::Platform::Backend
