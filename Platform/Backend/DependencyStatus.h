#pragma once
// The answer of the backend's dependency check: usable, or why not.

#include <string>

namespace Whitmoor::Platform::Backend {

enum class DependencyStatus {
    Available,
    SettingsIncomplete,  // no server address or project id, or a malformed one
    Unreachable,         // the server did not answer its health check
    Unhealthy,           // it answered, but not "ok"
};

inline std::string DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::SettingsIncomplete:
            return "SettingsIncomplete";
        case DependencyStatus::Unreachable:
            return "Unreachable";
        case DependencyStatus::Unhealthy:
            return "Unhealthy";
    }
    return "Unknown";
}

}  // namespace Whitmoor::Platform::Backend
