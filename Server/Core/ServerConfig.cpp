/*
 * Builds the server's settings in two steps. LoadFile reads a JSON object and overwrites the
 * fields whose keys it holds, refusing unknown keys. ResolveDefaults then fills what is still
 * empty from environment variables, a key file or fixed defaults, creates the folders and checks
 * combinations. It has to run after LoadFile, because it derives the store address and storage
 * folder from the data folder, and a value it has filled in counts as set from then on. Bad
 * settings are reported by throwing.
 */
#include "Server/Core/ServerConfig.h"

#include <fmt/format.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace Whitmoor::Server::Core {

namespace fs = std::filesystem;

namespace {

// A missing key ends in the same error as a wrong type, since at and get both throw exceptions
// derived from Json::exception.
template <typename T>
T Required(const Json& json, const char* key) {
    try {
        return json.at(key).get<T>();
    } catch (const Json::exception&) {
        throw std::runtime_error(fmt::format("Config: \"{}\" has the wrong type", key));
    }
}

std::string ReadSecretFile(const fs::path& file) {
    std::ifstream in(file);
    if (!in) {
        throw std::runtime_error(fmt::format("Cannot read the admin key file {}", file.string()));
    }
    std::string key;
    // Only the first line counts. Carriage returns and spaces are cut from its end, but leading
    // spaces stay part of the key. An empty line gives an empty key, the same as none set.
    std::getline(in, key);
    while (!key.empty() && (key.back() == '\r' || key.back() == ' ')) {
        key.pop_back();
    }
    return key;
}

// The "limits" object: each key, its range, and where it goes.
void LoadLimits(const Json& value, ServerLimits& limits) {
    if (!value.is_object()) {
        throw std::runtime_error("Config: \"limits\" must be an object");
    }
    // Both bounds are included. The check comes before the casts at the call sites, so narrowing
    // to int keeps the value: the highest bound used with int is 1,000,000,000, below
    // 2,147,483,647. An unsigned value too large for 64 signed bits turns negative here and falls
    // below low.
    auto integer = [&](const std::string& key, const Json& item, std::int64_t low, std::int64_t high) {
        if (!item.is_number_integer() || item.get<std::int64_t>() < low || item.get<std::int64_t>() > high) {
            throw std::runtime_error(
                fmt::format("Config: \"limits.{}\" must be an integer from {} to {}", key, low, high));
        }
        return item.get<std::int64_t>();
    };
    constexpr std::int64_t Many = 1'000'000'000;
    // The shift is done in 64 bits because a 32-bit 1 cannot be shifted by 40.
    constexpr std::int64_t Bytes = std::int64_t(1) << 40;
    for (const auto& [key, item] : value.items()) {
        if (key == "signInBurst") {
            limits.SignInBurst = static_cast<int>(integer(key, item, 1, Many));
        } else if (key == "signInPerMinute") {
            limits.SignInPerMinute = static_cast<int>(integer(key, item, 1, Many));
        } else if (key == "signInLimitsLoopback") {
            if (!item.is_boolean()) {
                throw std::runtime_error("Config: \"limits.signInLimitsLoopback\" must be true or false");
            }
            limits.SignInLimitsLoopback = item.get<bool>();
        } else if (key == "maxConnections") {
            limits.MaxConnections = static_cast<int>(integer(key, item, 1, 10'000'000));
        } else if (key == "reservedConnections") {
            limits.ReservedConnections = static_cast<int>(integer(key, item, 0, 100'000));
        } else if (key == "maxListenSocketsPerPlayer") {
            limits.MaxListenSocketsPerPlayer = static_cast<int>(integer(key, item, 1, Many));
        } else if (key == "listenBufferTotalBytes") {
            limits.ListenBufferTotalBytes = static_cast<std::size_t>(integer(key, item, 1024, Bytes));
        } else if (key == "parseBudgetBytes") {
            limits.ParseBudgetBytes = static_cast<std::size_t>(integer(key, item, 1024, Bytes));
        } else if (key == "bodyBudgetBytes") {
            limits.BodyBudgetBytes = static_cast<std::size_t>(integer(key, item, 1024, Bytes));
        } else if (key == "parseWaitMillis") {
            limits.ParseWaitMillis = static_cast<int>(integer(key, item, 0, 600'000));
        } else if (key == "devicesPerPlayer") {
            limits.DevicesPerPlayer = static_cast<int>(integer(key, item, 1, Many));
        } else if (key == "deviceBytes") {
            limits.DeviceBytes = static_cast<std::size_t>(integer(key, item, 2, 1024 * 1024));
        } else if (key == "endedMatchesPerPlayer") {
            limits.EndedMatchesPerPlayer = static_cast<int>(integer(key, item, 1, Many));
        } else if (key == "endedMatchBytes") {
            limits.EndedMatchBytes = static_cast<std::size_t>(integer(key, item, 2, 1024 * 1024));
        } else if (key == "messagingTokensPerPlayer") {
            limits.MessagingTokensPerPlayer = static_cast<int>(integer(key, item, 1, 10'000));
        } else if (key == "historyBytes") {
            limits.HistoryBytes = static_cast<std::size_t>(integer(key, item, 1024, Bytes));
        } else if (key == "messageRetentionSeconds") {
            limits.MessageRetentionSeconds = integer(key, item, 1, Many);
        } else {
            // A misspelt key stops the load instead of leaving a default in force unnoticed.
            throw std::runtime_error(fmt::format("Config: unknown key \"limits.{}\"", key));
        }
    }
}

}  // namespace

void ServerConfig::LoadFile(const fs::path& file) {
    std::ifstream in(file);
    if (!in) {
        throw std::runtime_error(fmt::format("Cannot read the config file {}", file.string()));
    }
    std::stringstream text;
    text << in.rdbuf();
    Json json;
    try {
        json = Json::parse(text.str());
    } catch (const Json::parse_error& e) {
        throw std::runtime_error(fmt::format("The config file {} is not JSON: {}", file.string(), e.what()));
    }
    if (!json.is_object()) {
        throw std::runtime_error("The config file must hold a JSON object");
    }
    // Relative paths are taken from the config file's own folder: "db" in /etc/app/server.json
    // means /etc/app/db. When the file was given as a bare name the base is empty, and they stay
    // relative to the working directory.
    fs::path base = file.parent_path();
    auto pathOf = [&](const char* key) {
        fs::path p = Required<std::string>(json, key);
        return p.is_relative() ? base / p : p;
    };
    // Keys are applied one at a time, so an error midway leaves the earlier ones already set.
    for (const auto& [key, value] : json.items()) {
        if (key == "bind") {
            Bind = Required<std::string>(json, "bind");
        } else if (key == "port") {
            // Read as int so that 70000 reaches the range check; cut straight to 16 bits it would
            // become 4464.
            int port = Required<int>(json, "port");
            if (port < 0 || port > 65535) {
                throw std::runtime_error("Config: \"port\" must be 0 to 65535");
            }
            Port = static_cast<std::uint16_t>(port);
        } else if (key == "data") {
            DataFolder = pathOf("data");
        } else if (key == "store") {
            StoreUrl = Required<std::string>(json, "store");
        } else if (key == "publicBaseUrl") {
            PublicBaseUrl = Required<std::string>(json, "publicBaseUrl");
        } else if (key == "projectId") {
            ProjectId = Required<std::string>(json, "projectId");
        } else if (key == "storageFolder") {
            StorageFolder = pathOf("storageFolder");
        } else if (key == "parameters") {
            if (!value.is_object()) {
                throw std::runtime_error("Config: \"parameters\" must be an object");
            }
            for (const auto& [name, parameter] : value.items()) {
                // Parameters hold JSON text. A string is taken as such text already and anything
                // else is dumped, so the string "5" and the number 5 both give the text 5.
                Parameters[name] = parameter.is_string() ? parameter.get<std::string>() : parameter.dump();
            }
        } else if (key == "tls") {
            if (!value.is_object()) {
                throw std::runtime_error("Config: \"tls\" must be an object");
            }
            auto tlsPath = [&](const char* member) {
                // A missing member gives an empty path and no error; ResolveDefaults later checks
                // that the two go together.
                if (!value.contains(member)) {
                    return fs::path();
                }
                fs::path p = Required<std::string>(value, member);
                return p.is_relative() ? base / p : p;
            };
            TlsCertificate = tlsPath("certificate");
            TlsPrivateKey = tlsPath("privateKey");
        } else if (key == "adminKeyFile") {
            AdminKeyFile = pathOf("adminKeyFile");
        } else if (key == "ioThreads") {
            // A thread count below 1 is not refused; ResolveDefaults raises it to 1.
            IoThreads = Required<int>(json, "ioThreads");
        } else if (key == "workerThreads") {
            WorkerThreads = Required<int>(json, "workerThreads");
        } else if (key == "listenBufferBytes") {
            ListenBufferBytes = Required<std::size_t>(json, "listenBufferBytes");
        } else if (key == "limits") {
            LoadLimits(value, Limits);
        } else if (key == "game") {
            if (!value.is_object()) {
                throw std::runtime_error("Config: \"game\" must be an object");
            }
            Game = value;
        } else if (key == "logLevel") {
            LogLevel = Required<std::string>(json, "logLevel");
        } else {
            throw std::runtime_error(fmt::format("Config: unknown key \"{}\"", key));
        }
    }
}

fs::path ServerConfig::DefaultDataFolder() {
    // An empty variable counts as unset. Without HOME as well, the folder lies under the working
    // directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
        return fs::path(xdg) / "whitmoor";
    }
    const char* home = std::getenv("HOME");
    return fs::path(home != nullptr ? home : ".") / ".local" / "share" / "whitmoor";
}

void ServerConfig::ResolveDefaults() {
    if (DataFolder.empty()) {
        DataFolder = DefaultDataFolder();
    }
    // Created before the store is opened, because SQLite makes a missing database file but not its
    // folder. A folder that already exists is no error.
    fs::create_directories(DataFolder);
    // The config file's "store" wins over the environment variable; the SQLite file in the data
    // folder is used when neither is given.
    if (StoreUrl.empty()) {
        if (const char* url = std::getenv("WHITMOOR_STORE"); url != nullptr && *url != '\0') {
            StoreUrl = url;
        } else {
            StoreUrl = "sqlite:" + (DataFolder / "whitmoor.db").string();
        }
    }
    if (StorageFolder.empty()) {
        StorageFolder = DataFolder / "storage";
    }
    fs::create_directories(StorageFolder);
    // Defaults that let a client in: no maintenance, no newer version.
    if (!Parameters.contains("maintenance")) {
        Parameters["maintenance"] = R"({"isUnderMaintenance":false,"until":0})";
    }
    if (!Parameters.contains("app_version")) {
        Parameters["app_version"] = R"({"latestVersion":"0.0.0","storeUrl":""})";
    }
    // Here the environment variable wins over the key file, which is then not read. With neither,
    // the key stays empty, and the length check below lets that pass.
    if (AdminKey.empty()) {
        if (const char* key = std::getenv("WHITMOOR_ADMIN_KEY"); key != nullptr && *key != '\0') {
            AdminKey = key;
        } else if (!AdminKeyFile.empty()) {
            AdminKey = ReadSecretFile(AdminKeyFile);
        }
    }
    if (!AdminKey.empty() && AdminKey.size() < 16) {
        throw std::runtime_error("The admin key must be at least 16 characters");
    }
    // The two sides differ exactly when one path is set without the other; both set and both empty
    // pass.
    if (TlsCertificate.empty() != TlsPrivateKey.empty()) {
        throw std::runtime_error("TLS needs both a certificate and a private key");
    }
    if (IoThreads < 1)
        IoThreads = 1;
    if (WorkerThreads < 1)
        WorkerThreads = 1;
}

std::string ServerConfig::StoreUrlForLog() const {
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. An SQLite address is a file path, whereas a database server's may carry a user name
    // and password, so anything else is replaced whole.
    if (StoreUrl.rfind("sqlite:", 0) == 0) {
        return StoreUrl;
    }
    return "postgresql (connection details not logged)";
}

}  // namespace Whitmoor::Server::Core
