#pragma once
// Where the project lives on the web: the page the desktop's store-review flow opens. One default
// here, overridden by the environment variable WHITMOOR_PROJECT_URL. Any thread.

#include <string>

#include "Platform/Services/Environment.h"

namespace Whitmoor::Platform::Services {

struct ProjectSettings {
    static constexpr const char* DefaultProjectUrl = "https://whitmoor.example.org/";
    static constexpr const char* ProjectUrlVariable = "WHITMOOR_PROJECT_URL";

    static std::string ProjectUrl(const Environment& environment = ProcessEnvironment());
};

}  // namespace Whitmoor::Platform::Services
