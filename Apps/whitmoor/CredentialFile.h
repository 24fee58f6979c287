#pragma once
// Keeps the anonymous user's id and token between runs in a file of the user's data folder that
// only the user may read, one entry per server, so the same player returns on every start. The
// backend session loads on the main thread and saves on its network thread: every access locks.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "Platform/Backend/ICredentialStore.h"

namespace Whitmoor::Apps::Client {

class CredentialFile : public Platform::Backend::ICredentialStore {
public:
    static constexpr const char* FileName = "credentials.json";

    // `server` names the entry: the same server keeps the same player.
    CredentialFile(std::filesystem::path folder, std::string server);

    std::optional<Platform::Backend::StoredCredentials> Load() override;
    void Save(const Platform::Backend::StoredCredentials& credentials) override;
    void Clear() override;

    const std::filesystem::path& Path() const { return _file; }

private:
    void Write(const std::optional<Platform::Backend::StoredCredentials>& credentials);

    std::mutex _mutex;
    std::filesystem::path _file;
    std::string _server;
};

}  // namespace Whitmoor::Apps::Client
