#pragma once
// Everything the server is started with: defaults, then the config file, then the command line.
// Secrets (the admin key, a database password) come from the environment or a file, never from
// here as literals, and are never logged.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Server/Core/ServerDefaults.h"
#include "Server/Core/ServerLimits.h"

namespace Whitmoor::Server::Core {

using Json = nlohmann::ordered_json;

struct ServerConfig {
    std::string Bind = ServerDefaults::Bind;
    std::uint16_t Port = ServerDefaults::Port;
    std::filesystem::path DataFolder;     // empty: the user's data folder
    std::string StoreUrl;                 // empty: sqlite:<data>/whitmoor.db
    std::string PublicBaseUrl;            // empty: http(s)://BIND:PORT
    std::string ProjectId = "whitmoor";   // names the storage bucket
    std::filesystem::path StorageFolder;  // empty: <data>/storage
    Json Parameters = Json::object();     // remote parameters: name -> JSON text
    std::filesystem::path TlsCertificate;
    std::filesystem::path TlsPrivateKey;
    std::filesystem::path AdminKeyFile;
    std::string AdminKey;  // from WHITMOOR_ADMIN_KEY or AdminKeyFile; never logged
    int IoThreads = ServerDefaults::IoThreads;
    int WorkerThreads = ServerDefaults::WorkerThreads;
    std::size_t ListenBufferBytes = ServerDefaults::ListenBufferBytes;
    ServerLimits Limits;
    std::string LogLevel = "info";
    Json Game = Json::object();  // the game logic's tunables, read by the game module

    // Reads a JSON config file over this config. Keys: bind, port, data, store, publicBaseUrl,
    // projectId, storageFolder, parameters (values: JSON texts, or JSON values taken as their
    // text), tls {certificate, privateKey}, adminKeyFile, ioThreads, workerThreads,
    // listenBufferBytes, logLevel, limits (an object: see ServerLimits and the README), game (an
    // object, checked by the game module). Throws std::runtime_error with a clear message.
    void LoadFile(const std::filesystem::path& file);
    // Fills what is still empty: data folder, store URL, storage folder, parameters'
    // defaults, the admin key from the environment or its file. Creates the data folder.
    void ResolveDefaults();

    // $XDG_DATA_HOME/whitmoor, or ~/.local/share/whitmoor.
    static std::filesystem::path DefaultDataFolder();
    bool TlsEnabled() const { return !TlsCertificate.empty() && !TlsPrivateKey.empty(); }
    // The store URL safe to log: the kind and, for SQLite, the file.
    std::string StoreUrlForLog() const;
};

}  // namespace Whitmoor::Server::Core
