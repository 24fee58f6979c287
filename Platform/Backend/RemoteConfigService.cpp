/*
 * Turns the body of a config request into a map of texts and hands it to readers in two steps.
 * Fetch asks the server and fills the pending map, Activate moves that map into the current one,
 * and GetString reads only the current one. One mutex guards both maps and the time of the last
 * fetch, and no completion runs while it is held.
 */
#include "Platform/Backend/RemoteConfigService.h"

#include "Platform/Backend/BackendError.h"
#include "Platform/Backend/NetworkThread.h"

namespace Whitmoor::Platform::Backend {

RemoteConfigService::RemoteConfigService(std::shared_ptr<NetworkThread> network, ApiClient& api)
    : _network(std::move(network)), _api(api) {}

void RemoteConfigService::Fetch(std::chrono::seconds cacheLifetime, Completion<bool> done) {
    {
        std::lock_guard lock(_mutex);
        // _lastFetch is set only after a good answer, so a failed fetch never delays the next
        // attempt.
        if (cacheLifetime.count() > 0 && _lastFetch &&
            std::chrono::steady_clock::now() - *_lastFetch < cacheLifetime) {
            // Posted rather than called, because _mutex is still held here and a completion may
            // call back into this service.
            _network->Post([done = std::move(done)] { done(BackendResult<bool>::Success(false)); });
            return;
        }
    }
    _api.Send(ApiClient::Call{"GET", "/v1/config", std::nullopt, false, std::nullopt},
              [this, done = std::move(done)](BackendResult<Json> result) {
                  if (!result.Ok()) {
                      done(BackendResult<bool>::Failure(result.Error()));
                      return;
                  }
                  const Json& body = result.Value();
                  if (!body.is_object() || !body.contains("parameters") || !body["parameters"].is_object()) {
                      done(BackendResult<bool>::Failure(
                          BackendError::Transport("The server's parameters are not a JSON object")));
                      return;
                  }
                  std::map<std::string, std::string> values;
                  // A text parameter is stored without its quotes; a JSON number 5 becomes "5".
                  for (const auto& [key, value] : body["parameters"].items()) {
                      // Parameters are texts holding JSON; anything else is kept as its JSON text.
                      values[key] = value.is_string() ? value.get<std::string>() : value.dump();
                  }
                  {
                      std::lock_guard lock(_mutex);
                      // Replaces any pending set that was never activated; the two are not merged.
                      _fetched = std::move(values);
                      _lastFetch = std::chrono::steady_clock::now();
                  }
                  done(BackendResult<bool>::Success(true));
              });
}

void RemoteConfigService::Activate(Completion<bool> done) {
    bool changed = false;
    {
        std::lock_guard lock(_mutex);
        if (_fetched) {
            // Compared before the move empties the pending set. A key the server no longer sends
            // counts as a change too.
            changed = *_fetched != _active;
            _active = std::move(*_fetched);
            _fetched.reset();
        }
    }
    _network->Post([done = std::move(done), changed] { done(BackendResult<bool>::Success(changed)); });
}

std::optional<std::string> RemoteConfigService::GetString(const std::string& key) const {
    std::lock_guard lock(_mutex);
    auto it = _active.find(key);
    if (it == _active.end()) {
        return std::nullopt;
    }
    return it->second;
}

}  // namespace Whitmoor::Platform::Backend
