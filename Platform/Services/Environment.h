#pragma once
// Reads environment variables through a function, so tests can give their own. Any thread.

#include <functional>
#include <optional>
#include <string>

namespace Whitmoor::Platform::Services {

// The variable's value; nothing when unset or empty.
using Environment = std::function<std::optional<std::string>(const std::string& name)>;

// The process's own environment.
Environment ProcessEnvironment();

}  // namespace Whitmoor::Platform::Services
