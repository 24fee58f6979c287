/*
 * Keeps one user's credentials under a mutex, so calls from different threads don't overlap; Load
 * hands out a copy that later saves don't change.
 */
#include "Platform/Backend/MemoryCredentialStore.h"

namespace Whitmoor::Platform::Backend {

std::optional<StoredCredentials> MemoryCredentialStore::Load() {
    std::lock_guard lock(_mutex);
    return _credentials;
}

void MemoryCredentialStore::Save(const StoredCredentials& credentials) {
    std::lock_guard lock(_mutex);
    _credentials = credentials;
    ++_saves;
}

void MemoryCredentialStore::Clear() {
    std::lock_guard lock(_mutex);
    // The save count stays as it was.
    _credentials.reset();
}

int MemoryCredentialStore::SaveCount() const {
    std::lock_guard lock(_mutex);
    return _saves;
}

}  // namespace Whitmoor::Platform::Backend
