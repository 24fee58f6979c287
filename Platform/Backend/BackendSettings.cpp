/*
 * Builds the settings the client connects with by layering sources over the built-in defaults,
 * then derives the storage address, public file addresses and crash log path from the result. Load
 * is the entry point: it applies at most one JSON file and then the environment, so a variable
 * overrides the same setting from the file. Reading a file throws at the first thing wrong, while
 * Problems gathers its findings into a list and leaves the decision to the caller. The Effective
 * methods work out their fallbacks at each call, so they follow later changes to the fields.
 */
#include "Platform/Backend/BackendSettings.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Platform/Backend/ServerAddress.h"
#include "Platform/Backend/UrlPath.h"

namespace Whitmoor::Platform::Backend {

namespace {

using Json = nlohmann::json;

// An empty variable counts as unset, so it cannot blank out a value that came from the file.
std::optional<std::string> Environment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

// Turns the JSON library's exceptions into one that names the file and the key, since the library
// does not know which file the text came from.
template <class T>
T Read(const Json& json, const char* key, const std::filesystem::path& file) {
    try {
        return json.at(key).get<T>();
    } catch (const Json::exception&) {
        throw std::runtime_error(
            fmt::format("Backend settings {}: \"{}\" has the wrong type", file.string(), key));
    }
}

std::chrono::milliseconds ReadMilliseconds(const Json& json, const char* key,
                                           const std::filesystem::path& file) {
    const auto value = Read<std::int64_t>(json, key, file);
    // Zero and negative numbers are refused: 0 or -500 throws, and 1 is the smallest value
    // accepted.
    if (value <= 0) {
        throw std::runtime_error(
            fmt::format("Backend settings {}: \"{}\" must be positive", file.string(), key));
    }
    return std::chrono::milliseconds(value);
}

// Tries the two variables in order and ends with the system's temporary folder when neither is
// set. It only builds a path; CrashReporter creates the folder when it has something to write.
std::filesystem::path UserDataFolder() {
    if (auto data = Environment("XDG_DATA_HOME")) {
        return std::filesystem::path(*data) / "whitmoor";
    }
    if (auto home = Environment("HOME")) {
        return std::filesystem::path(*home) / ".local" / "share" / "whitmoor";
    }
    return std::filesystem::temp_directory_path() / "whitmoor";
}

}  // namespace

void BackendSettings::LoadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        throw std::runtime_error(fmt::format("Cannot read the backend settings file {}", file.string()));
    }
    std::stringstream text;
    text << in.rdbuf();
    Json json;
    try {
        json = Json::parse(text.str());
    } catch (const Json::parse_error& e) {
        throw std::runtime_error(
            fmt::format("The backend settings file {} is not JSON: {}", file.string(), e.what()));
    }
    // An array or a bare number is valid JSON and gets past the parser, but has no keys to walk
    // below.
    if (!json.is_object()) {
        throw std::runtime_error(
            fmt::format("The backend settings file {} must hold a JSON object", file.string()));
    }
    // Relative paths in the file start from the file's own folder, not from the working directory:
    // "ca.pem" in /etc/whitmoor/backend.json becomes /etc/whitmoor/ca.pem.
    const auto base = file.parent_path();
    // Settings whose keys are absent keep their value. Values are stored as the walk goes, so a
    // throw halfway leaves the earlier ones applied.
    for (const auto& [key, value] : json.items()) {
        if (key == "serverUrl") {
            ServerUrl = Read<std::string>(json, "serverUrl", file);
        } else if (key == "projectId") {
            ProjectId = Read<std::string>(json, "projectId", file);
        } else if (key == "storageUrl") {
            StorageUrl = Read<std::string>(json, "storageUrl", file);
        } else if (key == "useFunctionsEmulator") {
            UseFunctionsEmulator = Read<bool>(json, "useFunctionsEmulator", file);
        } else if (key == "functionsEmulatorHost") {
            FunctionsEmulatorHost = Read<std::string>(json, "functionsEmulatorHost", file);
        } else if (key == "tlsCaFile") {
            std::filesystem::path path = Read<std::string>(json, "tlsCaFile", file);
            TlsCaFile = path.is_relative() ? base / path : path;
        } else if (key == "requestTimeoutMs") {
            RequestTimeout = ReadMilliseconds(json, "requestTimeoutMs", file);
        } else if (key == "reconnectInitialDelayMs") {
            ReconnectInitialDelay = ReadMilliseconds(json, "reconnectInitialDelayMs", file);
        } else if (key == "reconnectMaxDelayMs") {
            ReconnectMaxDelay = ReadMilliseconds(json, "reconnectMaxDelayMs", file);
        } else if (key == "crashLogFile") {
            std::filesystem::path path = Read<std::string>(json, "crashLogFile", file);
            CrashLogFile = path.is_relative() ? base / path : path;
        } else if (key == "appVersion") {
            AppVersion = Read<std::string>(json, "appVersion", file);
        } else if (key == "platform") {
            Platform = Read<std::string>(json, "platform", file);
        } else {
            // A misspelt key stops the loading instead of silently leaving its default in force.
            throw std::runtime_error(
                fmt::format("Backend settings {}: unknown key \"{}\"", file.string(), key));
        }
    }
}

void BackendSettings::LoadEnvironment() {
    if (auto value = Environment("WHITMOOR_SERVER_URL")) {
        ServerUrl = *value;
    }
    if (auto value = Environment("WHITMOOR_PROJECT_ID")) {
        ProjectId = *value;
    }
    if (auto value = Environment("WHITMOOR_STORAGE_URL")) {
        StorageUrl = *value;
    }
    if (auto value = Environment("WHITMOOR_FUNCTIONS_EMULATOR")) {
        UseFunctionsEmulator = true;
        FunctionsEmulatorHost = *value;
    }
    // Unlike paths in the file, this one and the crash log path are stored as given, so a relative
    // one depends on the working directory.
    if (auto value = Environment("WHITMOOR_TLS_CA_FILE")) {
        TlsCaFile = *value;
    }
    if (auto value = Environment("WHITMOOR_CRASH_LOG")) {
        CrashLogFile = *value;
    }
}

BackendSettings BackendSettings::Load(const std::optional<std::filesystem::path>& file) {
    // Loading into a local object means that a throw from LoadFile hands the caller nothing half
    // filled.
    BackendSettings settings;
    // A file passed in wins; WHITMOOR_BACKEND_CONFIG is then not looked at.
    if (file) {
        settings.LoadFile(*file);
    } else if (auto named = Environment("WHITMOOR_BACKEND_CONFIG")) {
        settings.LoadFile(*named);
    }
    settings.LoadEnvironment();
    return settings;
}

std::vector<std::string> BackendSettings::Problems() const {
    std::vector<std::string> problems;
    // Parse reports a malformed address by throwing; this turns the exception into a list entry so
    // that the remaining checks still run.
    auto checkUrl = [&problems](const char* what, const std::string& url) {
        try {
            ServerAddress::Parse(url);
        } catch (const std::invalid_argument& e) {
            problems.push_back(fmt::format("{}: {}", what, e.what()));
        }
    };
    if (ServerUrl.empty()) {
        problems.emplace_back("the server address is not set");
    } else {
        checkUrl("the server address", ServerUrl);
    }
    if (ProjectId.empty()) {
        problems.emplace_back("the project id is not set");
    }
    // An empty storage address is no problem, since EffectiveStorageUrl derives one from the
    // server address.
    if (!StorageUrl.empty()) {
        checkUrl("the storage address", StorageUrl);
    }
    if (UseFunctionsEmulator) {
        if (FunctionsEmulatorHost.empty()) {
            problems.emplace_back("the functions emulator is on but has no address");
        } else {
            checkUrl("the functions emulator address", FunctionsEmulatorHost);
        }
    }
    return problems;
}

std::string BackendSettings::EffectiveStorageUrl() const {
    std::string url = StorageUrl.empty() ? ServerUrl + "/v1/storage" : StorageUrl;
    // Trailing slashes go so that PublicStorageUri can add its own single one: an address ending
    // in "/files//" ends in "/files" afterwards.
    while (!url.empty() && url.back() == '/') {
        url.pop_back();
    }
    return url;
}

std::string BackendSettings::PublicStorageUri(const std::string& objectPath) const {
    // Leading slashes are skipped so that no empty segment follows the project id: for
    // "//icons/a.png" start stops at 2 and "icons/a.png" is encoded.
    std::size_t start = 0;
    while (start < objectPath.size() && objectPath[start] == '/') {
        ++start;
    }
    return EffectiveStorageUrl() + "/" + EncodePathSegments(ProjectId) + "/" +
           EncodePathSegments(objectPath.substr(start));
}

std::filesystem::path BackendSettings::EffectiveCrashLogFile() const {
    return CrashLogFile.empty() ? UserDataFolder() / "crash-reports.jsonl" : CrashLogFile;
}

}  // namespace Whitmoor::Platform::Backend
