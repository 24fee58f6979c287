/*
 * Keeps a map from checked names to handlers, shared between threads behind a reader-writer lock.
 * Registration takes the lock exclusively, while lookups share it. An invocation copies the
 * handler under the lock and runs the copy after releasing it.
 */
#include "Server/Core/FunctionRegistry.h"

#include <fmt/format.h>

#include <mutex>
#include <stdexcept>

#include "Server/Core/ApiError.h"

namespace Whitmoor::Server::Core {

namespace {
bool IsValidName(const std::string& name) {
    if (name.empty() || name.size() > 64) {
        return false;
    }
    for (char c : name) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '-';
        if (!ok) {
            return false;
        }
    }
    return true;
}
}  // namespace

void FunctionRegistry::Register(const std::string& name, FunctionHandler handler) {
    if (!IsValidName(name)) {
        throw std::invalid_argument("Invalid function name " + name);
    }
    std::unique_lock lock(_mutex);
    _handlers[name] = std::move(handler);
}

bool FunctionRegistry::Contains(const std::string& name) const {
    std::shared_lock lock(_mutex);
    return _handlers.count(name) != 0;
}

Json FunctionRegistry::Invoke(const std::string& name, const FunctionCall& call) const {
    // Copied out so that it runs without the lock: a slow handler does not hold up Register, and
    // one that itself calls Register does not deadlock.
    FunctionHandler handler;
    {
        std::shared_lock lock(_mutex);
        auto it = _handlers.find(name);
        if (it == _handlers.end()) {
            throw ApiError(ErrorStatus::NotFound, fmt::format("Function {} not found", name));
        }
        handler = it->second;
    }
    return handler(call);
}

}  // namespace Whitmoor::Server::Core
