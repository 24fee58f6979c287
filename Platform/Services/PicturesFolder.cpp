/*
 * A source that gives no absolute path falls through to the next, and the last resort is built
 * from HOME. Nothing here checks that the folder exists.
 */
#include "Platform/Services/PicturesFolder.h"

#include <fstream>
#include <string>

namespace Whitmoor::Platform::Services {

namespace {

// The value of `XDG_PICTURES_DIR="$HOME/Pictures"` in the user-dirs file, $HOME expanded; only
// absolute results count.
std::optional<std::filesystem::path> FromUserDirs(const std::filesystem::path& file,
                                                  const std::string& home) {
    // A missing file is no error: the first getline fails and the result is empty.
    std::ifstream in(file);
    std::string line;
    const std::string key = "XDG_PICTURES_DIR=";
    while (std::getline(in, line)) {
        const auto start = line.find_first_not_of(" \t");
        // The key must be the first text after blanks, so a line commented out with # does not
        // match.
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0) {
            continue;
        }
        std::string value = line.substr(start + key.size());
        // The size check keeps a single quote mark from counting as both the opening and the
        // closing one.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        if (value.rfind("$HOME", 0) == 0) {
            // Skips the 5 characters of $HOME: with home /home/u, $HOME/Art becomes /home/u/Art.
            value = home + value.substr(5);
        }
        std::filesystem::path path(value);
        if (path.is_absolute()) {
            return path;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> PicturesFolder(const Environment& environment) {
    if (auto set = environment("XDG_PICTURES_DIR"); set && std::filesystem::path(*set).is_absolute()) {
        return std::filesystem::path(*set);
    }
    const auto home = environment("HOME");
    // Checked only now, so an absolute XDG_PICTURES_DIR works without HOME.
    if (!home) {
        return std::nullopt;
    }
    const std::filesystem::path config = environment("XDG_CONFIG_HOME").value_or(*home + "/.config");
    if (auto fromFile = FromUserDirs(config / "user-dirs.dirs", *home)) {
        return fromFile;
    }
    return std::filesystem::path(*home) / "Pictures";
}

}  // namespace Whitmoor::Platform::Services
