/*
 * Stores sign-ins as one JSON object keyed by server, and reads or replaces only the entry for
 * this object's server. Load, Save and Clear take the mutex and go to the disk each time, so
 * nothing is cached in memory. Save and Clear share Write, which reads the whole file, changes one
 * entry and swaps in a new file. Failures end in a log line or an empty result, not an exception
 * of this code's own.
 */
#include "Apps/whitmoor/CredentialFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

namespace Whitmoor::Apps::Client {

namespace {

nlohmann::json ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        // A missing file is the normal first start, so it gives an empty object without a warning.
        return nlohmann::json::object();
    }
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions off, bad JSON yields a discarded value, which fails the object check below
    // just as an array would.
    auto parsed = nlohmann::json::parse(text.str(), nullptr, false);
    if (!parsed.is_object()) {
        spdlog::warn("The stored sign-in in {} is damaged; signing in anew", file.string());
        return nlohmann::json::object();
    }
    return parsed;
}

}  // namespace

CredentialFile::CredentialFile(std::filesystem::path folder, std::string server)
    : _file(std::move(folder) / FileName), _server(std::move(server)) {}

std::optional<Platform::Backend::StoredCredentials> CredentialFile::Load() {
    std::lock_guard lock(_mutex);
    const auto all = ReadAll(_file);
    const auto entry = all.find(_server);
    // The null default makes an absent key fail is_string, so the get calls below cannot throw on
    // a half-filled entry.
    if (entry == all.end() || !entry->is_object() || !entry->value("userId", nlohmann::json()).is_string() ||
        !entry->value("token", nlohmann::json()).is_string()) {
        return std::nullopt;
    }
    return Platform::Backend::StoredCredentials{entry->at("userId").get<std::string>(),
                                                entry->at("token").get<std::string>()};
}

void CredentialFile::Save(const Platform::Backend::StoredCredentials& credentials) {
    std::lock_guard lock(_mutex);
    Write(credentials);
}

void CredentialFile::Clear() {
    std::lock_guard lock(_mutex);
    Write(std::nullopt);
}

// The caller must already hold _mutex: it is not recursive, so locking again here would deadlock.
void CredentialFile::Write(const std::optional<Platform::Backend::StoredCredentials>& credentials) {
    // Reading again first keeps the entries of other servers.
    auto all = ReadAll(_file);
    if (credentials) {
        all[_server] = {{"userId", credentials->UserId}, {"token", credentials->Token}};
    } else {
        all.erase(_server);
    }
    std::error_code error;
    std::filesystem::create_directories(_file.parent_path(), error);
    // Written whole to a file only the user can read, then renamed over the old one.
    const auto temporary = _file.string() + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        spdlog::warn("Cannot keep the sign-in in {}; the next start signs in anew", _file.string());
        return;
    }
    const std::string text = all.dump(2) + "\n";
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // Synced before the rename, so a crash cannot leave the final name pointing at data that never
    // reached the disk.
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!written || !synced || std::rename(temporary.c_str(), _file.c_str()) != 0) {
        std::filesystem::remove(temporary, error);
        spdlog::warn("Cannot keep the sign-in in {}; the next start signs in anew", _file.string());
    }
}

}  // namespace Whitmoor::Apps::Client
