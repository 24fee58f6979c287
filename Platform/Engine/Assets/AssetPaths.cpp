/*
 * Builds the ordered list of asset folders and chooses the font files. Lookup walks the folders in
 * the order they were added, so a file in an earlier one hides its namesake in a later one.
 */
#include "Platform/Engine/Assets/AssetPaths.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>

namespace Whitmoor::Platform::Engine {

namespace {

// Empty entries are skipped, so "a::b:" adds just a and b, and an empty list adds nothing. For the
// last entry find returns npos, which min turns into the end of the list.
void AppendList(std::vector<std::filesystem::path>& roots, std::string_view list) {
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(':', start), list.size());
        if (end > start) {
            roots.emplace_back(std::string(list.substr(start, end - start)));
        }
        start = end + 1;
    }
}

std::filesystem::path FromEnvironment(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as unset.
    return std::filesystem::path(value != nullptr && *value != '\0' ? value : fallback);
}

}  // namespace

AssetPaths::AssetPaths(std::vector<std::filesystem::path> roots) : _roots(std::move(roots)) {}

AssetPaths AssetPaths::Default() {
    std::vector<std::filesystem::path> roots;
    if (const char* env = std::getenv("WHITMOOR_ASSETS_DIR"); env != nullptr) {
        AppendList(roots, env);
    }
    if (char* base = SDL_GetBasePath(); base != nullptr) {
        roots.emplace_back(std::filesystem::path(base) / "Assets");
        // SDL hands over ownership of this string; the path above already holds its own copy.
        SDL_free(base);
    }
    AppendList(roots, WHITMOOR_ASSET_DIRS);
    return AssetPaths(std::move(roots));
}

std::optional<std::filesystem::path> AssetPaths::Find(std::string_view relative) const {
    for (const auto& root : _roots) {
        auto candidate = root / std::filesystem::path(std::string(relative));
        // With an error code, a folder that is missing or cannot be read counts as a miss instead
        // of throwing.
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error)) {
            return candidate;
        }
    }
    return std::nullopt;
}

FontPaths FontPaths::Default() {
    return FontPaths{FromEnvironment("WHITMOOR_FONT_TEXT", WHITMOOR_FONT_TEXT),
                     FromEnvironment("WHITMOOR_FONT_BOLD", WHITMOOR_FONT_BOLD),
                     FromEnvironment("WHITMOOR_FONT_EMOJI", WHITMOOR_FONT_EMOJI)};
}

}  // namespace Whitmoor::Platform::Engine
