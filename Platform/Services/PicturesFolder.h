#pragma once
// The user's pictures folder on the desktop: XDG_PICTURES_DIR from the environment, else the
// XDG_PICTURES_DIR line of ~/.config/user-dirs.dirs (with $HOME expanded), else ~/Pictures.
// Any thread.

#include <filesystem>
#include <optional>

#include "Platform/Services/Environment.h"

namespace Whitmoor::Platform::Services {

// Nothing when not even HOME is known.
std::optional<std::filesystem::path> PicturesFolder(const Environment& environment = ProcessEnvironment());

}  // namespace Whitmoor::Platform::Services
