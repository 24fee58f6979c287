#pragma once
// Where packaged files (pictures, sounds) are found: the folders named by WHITMOOR_ASSETS_DIR
// (colon-separated), an "Assets" folder beside the program, then the folders the build made.

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace Whitmoor::Platform::Engine {

class AssetPaths {
public:
    // The standard search order described above.
    static AssetPaths Default();
    explicit AssetPaths(std::vector<std::filesystem::path> roots);

    // The first existing file at `relative` under a root.
    std::optional<std::filesystem::path> Find(std::string_view relative) const;
    const std::vector<std::filesystem::path>& Roots() const { return _roots; }

private:
    std::vector<std::filesystem::path> _roots;
};

// The system fonts the text renderer reads (English and Japanese face 0, bold, colour emoji).
struct FontPaths {
    std::filesystem::path text;
    std::filesystem::path bold;
    std::filesystem::path emoji;

    // From the build's settings, each overridable by WHITMOOR_FONT_TEXT, _BOLD and _EMOJI.
    static FontPaths Default();
};

}  // namespace Whitmoor::Platform::Engine
