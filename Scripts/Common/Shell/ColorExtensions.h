#pragma once
// Colours written as text in the game's data (news, banners, rich text): "#RRGGBB", "#RRGGBBAA"
// or a colour name. Any thread.

#include <string_view>

#include "Platform/Engine/Core/Color.h"

namespace Whitmoor::Scripts::Common::Shell {

// Anything else logs "Unknown color code... " + text and gives transparent black.
Platform::Engine::Color ToColor(std::string_view text);

}  // namespace Whitmoor::Scripts::Common::Shell
