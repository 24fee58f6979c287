#pragma once
// Where the anonymous user's id and token are kept between runs, so the same player returns on
// every start. The caller provides it (the client backs it with its preference store). The
// session calls Load once, on the thread that creates the client, and Save and Clear on its
// network thread: implementations hand the work to their own thread or lock.

#include <optional>
#include <string>

namespace Whitmoor::Platform::Backend {

struct StoredCredentials {
    std::string UserId;
    std::string Token;  // a secret: never logged or shown
};

class ICredentialStore {
public:
    virtual ~ICredentialStore() = default;
    virtual std::optional<StoredCredentials> Load() = 0;
    virtual void Save(const StoredCredentials& credentials) = 0;
    virtual void Clear() = 0;
};

}  // namespace Whitmoor::Platform::Backend
