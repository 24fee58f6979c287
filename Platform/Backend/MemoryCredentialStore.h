#pragma once
// A credential store that keeps the user in memory only: for tools and tests, where the player
// need not outlive the process. Thread-safe.

#include <mutex>
#include <optional>

#include "Platform/Backend/ICredentialStore.h"

namespace Whitmoor::Platform::Backend {

class MemoryCredentialStore : public ICredentialStore {
public:
    std::optional<StoredCredentials> Load() override;
    void Save(const StoredCredentials& credentials) override;
    void Clear() override;

    int SaveCount() const;

private:
    mutable std::mutex _mutex;
    std::optional<StoredCredentials> _credentials;
    int _saves = 0;
};

}  // namespace Whitmoor::Platform::Backend
