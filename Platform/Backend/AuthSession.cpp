/*
 * Keeps the user and token of one session as a pair behind a mutex and mirrors changes to the
 * credential store. The pair is set from the store at construction or by Adopt, and cleared by
 * Rejected. Both changes follow the same order: memory under the lock, then the store, then
 * StateChanged with the lock released, so a subscriber can call back into the session without
 * deadlocking.
 */
#include "Platform/Backend/AuthSession.h"

#include <spdlog/spdlog.h>

namespace Whitmoor::Platform::Backend {

AuthSession::AuthSession(ICredentialStore& store) : _store(store) {
    // Credentials lacking either part are ignored and the session starts signed out.
    if (auto stored = _store.Load(); stored && !stored->UserId.empty() && !stored->Token.empty()) {
        _user = std::make_shared<const BackendUser>(BackendUser{stored->UserId});
        _token = stored->Token;
    }
}

BackendUserPtr AuthSession::CurrentUser() const {
    std::lock_guard lock(_mutex);
    return _user;
}

std::optional<std::string> AuthSession::Authorization() const {
    std::lock_guard lock(_mutex);
    if (!_user) {
        return std::nullopt;
    }
    return "Bearer " + _token;
}

BackendUserPtr AuthSession::Adopt(const StoredCredentials& credentials) {
    auto user = std::make_shared<const BackendUser>(BackendUser{credentials.UserId});
    {
        std::lock_guard lock(_mutex);
        _user = user;
        _token = credentials.Token;
    }
    _store.Save(credentials);
    _stateChanged.OnNext(Rx::Unit{});
    return user;
}

void AuthSession::Rejected(const std::string& authorization) {
    {
        std::lock_guard lock(_mutex);
        // A late 401 for token A must not undo a sign-in that has since brought token B. When
        // several requests fail with the same token, the first clears the user and the rest return
        // here, so subscribers hear of one sign-out.
        if (!_user || "Bearer " + _token != authorization) {
            return;  // an answer to an older token
        }
        spdlog::warn("The server refused the stored sign-in of user {}; signing out", _user->UserId);
        _user.reset();
        _token.clear();
    }
    _store.Clear();
    _stateChanged.OnNext(Rx::Unit{});
}

}  // namespace Whitmoor::Platform::Backend
