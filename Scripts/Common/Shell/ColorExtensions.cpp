#include "Scripts/Common/Shell/ColorExtensions.h"

#include <optional>

#include <spdlog/spdlog.h>

namespace Whitmoor::Scripts::Common::Shell {

Platform::Engine::Color ToColor(std::string_view text) {
    using Platform::Engine::Color;
    // Hex only with its '#': a bare "FF0000" is a typo in the data, not a colour.
    const std::optional<Color> color =
        !text.empty() && text.front() == '#' ? Color::FromHex(text) : Color::FromName(text);
    if (color) {
        return *color;
    }
    spdlog::warn("Unknown color code... {}", text);
    return Color::Clear();
}

}  // namespace Whitmoor::Scripts::Common::Shell
