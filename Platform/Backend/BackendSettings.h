#pragma once
// Where the backend is and how the client talks to it: defaults for the local server, then a JSON
// config file, then the environment. Holds no secret (the user's token lives in the credential
// store), so it may be logged.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Whitmoor::Platform::Backend {

struct BackendSettings {
    // The server's base address, "http(s)://HOST[:PORT][/BASE]".
    std::string ServerUrl = "http://127.0.0.1:8787";
    // Names the storage bucket of public files.
    std::string ProjectId = "whitmoor";
    // The public storage endpoint; empty: SERVER_URL/v1/storage.
    std::string StorageUrl;
    // When true every function call goes to FunctionsEmulatorHost instead of ServerUrl.
    bool UseFunctionsEmulator = false;
    std::string FunctionsEmulatorHost;
    // A PEM bundle to trust besides the system's (a self-signed local server); empty: system only.
    std::filesystem::path TlsCaFile;
    std::chrono::milliseconds RequestTimeout{30000};
    // Listener reconnection: the first delay, doubled after each failed attempt up to the maximum.
    std::chrono::milliseconds ReconnectInitialDelay{500};
    std::chrono::milliseconds ReconnectMaxDelay{30000};
    // Crash records that cannot be sent wait here; empty: crash-reports.jsonl in the user's data folder.
    std::filesystem::path CrashLogFile;
    // Sent with every crash record.
    std::string AppVersion = "0.1.0";
    std::string Platform = "linux";

    // Reads a JSON object over these settings. Keys: serverUrl, projectId, storageUrl,
    // useFunctionsEmulator, functionsEmulatorHost, tlsCaFile, requestTimeoutMs,
    // reconnectInitialDelayMs, reconnectMaxDelayMs, crashLogFile, appVersion, platform.
    // Throws std::runtime_error naming the file and the key that is wrong.
    void LoadFile(const std::filesystem::path& file);
    // WHITMOOR_SERVER_URL, WHITMOOR_PROJECT_ID, WHITMOOR_STORAGE_URL, WHITMOOR_FUNCTIONS_EMULATOR
    // (an address; setting it turns the emulator on), WHITMOOR_TLS_CA_FILE, WHITMOOR_CRASH_LOG.
    void LoadEnvironment();
    // Defaults, then the file named by WHITMOOR_BACKEND_CONFIG (or `file` when given), then the
    // environment.
    static BackendSettings Load(const std::optional<std::filesystem::path>& file = std::nullopt);

    // What is missing or malformed; empty when the settings are complete.
    std::vector<std::string> Problems() const;
    bool IsComplete() const { return Problems().empty(); }

    std::string EffectiveStorageUrl() const;
    // STORAGE_URL/PROJECT_ID/PATH, each path segment percent-encoded.
    std::string PublicStorageUri(const std::string& objectPath) const;
    std::filesystem::path EffectiveCrashLogFile() const;
};

}  // namespace Whitmoor::Platform::Backend
