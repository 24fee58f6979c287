#pragma once
// Named callable functions: POST /v1/functions/NAME calls the handler registered under NAME with
// the caller's id (from the token) and the request's data. Handlers report failures by throwing
// ApiError; its status and message reach the client. Thread-safe; handlers run on worker threads.
#include <functional>
#include <map>
#include <shared_mutex>
#include <string>

#include <nlohmann/json.hpp>

namespace Whitmoor::Server::Core {

using Json = nlohmann::ordered_json;

struct FunctionCall {
    std::string CallerId;
    Json Data;  // the request's "data"; an empty object when the request had none
};

using FunctionHandler = std::function<Json(const FunctionCall& call)>;

class FunctionRegistry {
public:
    // Replaces an earlier handler of the same name. Throws std::invalid_argument for a name that
    // is not 1 to 64 characters of [A-Za-z0-9_-].
    void Register(const std::string& name, FunctionHandler handler);
    bool Contains(const std::string& name) const;
    // Throws ApiError(NotFound) for an unknown name; handler exceptions pass through.
    Json Invoke(const std::string& name, const FunctionCall& call) const;

private:
    mutable std::shared_mutex _mutex;
    std::map<std::string, FunctionHandler> _handlers;
};

}  // namespace Whitmoor::Server::Core
