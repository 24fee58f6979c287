#pragma once
// The client's way to its backend: the server given with --server, or a whitmoor-server it starts
// for itself; the process's backend client signed in as the stored anonymous player and configured
// for the wrappers; the player's id and name. Made on the main thread before the scenes start;
// released last.

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace Whitmoor::Platform::Backend {
class BackendClient;
}  // namespace Whitmoor::Platform::Backend

namespace Whitmoor::Platform::Rx {
class IScheduler;
}  // namespace Whitmoor::Platform::Rx

namespace Whitmoor::Apps::Client {

class LocalServer;

class ClientBackend {
public:
    // Starts the local server when no address is given. The server dies with the thread that
    // started it, so this runs on the main thread. Throws std::runtime_error with a message for the
    // player when the server cannot start.
    ClientBackend(const std::optional<std::string>& serverUrl, const std::filesystem::path& dataFolder);
    // Signs in and configures the wrappers; may run on another thread while the frames go on.
    // Throws std::runtime_error with a message for the player when the server does not answer or
    // sign-in fails. `mainThread` is where the wrappers deliver document results.
    void Connect(Platform::Rx::IScheduler& mainThread,
                 std::chrono::milliseconds timeout = std::chrono::seconds(15));
    ~ClientBackend();
    ClientBackend(const ClientBackend&) = delete;
    ClientBackend& operator=(const ClientBackend&) = delete;

    const std::string& ServerUrl() const { return _serverUrl; }
    const std::string& PlayerId() const { return _playerId; }
    const std::string& PlayerName() const { return _playerName; }
    const std::shared_ptr<Platform::Backend::BackendClient>& Client() const { return _client; }

private:
    std::unique_ptr<LocalServer> _localServer;
    std::shared_ptr<Platform::Backend::BackendClient> _client;
    std::filesystem::path _dataFolder;
    std::string _credentialKey;
    std::string _serverUrl;
    std::string _playerId;
    std::string _playerName;
};

}  // namespace Whitmoor::Apps::Client
