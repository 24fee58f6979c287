#pragma once
// The server's remote parameters (texts holding JSON): fetched into a pending set, then made
// current by Activate, so values never change under a reader between those two steps.
// Thread-safe; completions run on the network thread.

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Platform/Backend/ApiClient.h"
#include "Platform/Backend/BackendResult.h"

namespace Whitmoor::Platform::Backend {

class NetworkThread;

class RemoteConfigService {
public:
    RemoteConfigService(std::shared_ptr<NetworkThread> network, ApiClient& api);

    // Fetches unless the last fetch is younger than `cacheLifetime` (zero: always). The value
    // says whether a request was made.
    void Fetch(std::chrono::seconds cacheLifetime, Completion<bool> done);
    // Makes the fetched values current; the value says whether anything changed.
    void Activate(Completion<bool> done);
    // The current value; nothing when the key is unknown.
    std::optional<std::string> GetString(const std::string& key) const;

private:
    std::shared_ptr<NetworkThread> _network;
    ApiClient& _api;
    mutable std::mutex _mutex;
    std::optional<std::map<std::string, std::string>> _fetched;
    std::map<std::string, std::string> _active;
    std::optional<std::chrono::steady_clock::time_point> _lastFetch;
};

}  // namespace Whitmoor::Platform::Backend
