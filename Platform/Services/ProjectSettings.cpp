/*
 * Looks up environment variables through a replaceable function and picks the project address from
 * it.
 */
#include "Platform/Services/ProjectSettings.h"

#include <cstdlib>

namespace Whitmoor::Platform::Services {

Environment ProcessEnvironment() {
    return [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        // A variable set to nothing counts as unset, so ProjectUrl falls back to its default.
        if (value == nullptr || *value == '\0') {
            return std::nullopt;
        }
        return std::string(value);
    };
}

std::string ProjectSettings::ProjectUrl(const Environment& environment) {
    return environment(ProjectUrlVariable).value_or(DefaultProjectUrl);
}

}  // namespace Whitmoor::Platform::Services
