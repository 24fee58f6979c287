/*
 * Writes the picture as a PNG into the folder given at construction, or else the one
 * PicturesFolder finds. Share checks the picture, finds and creates the folder, picks a free name
 * and writes; a failed step returns early with Ok false and the reason in Error. The text is not
 * used.
 */
#include "Platform/Services/PicturesFolderSharer.h"

#include <chrono>
#include <ctime>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "Platform/Engine/Render/ScreenCapture.h"
#include "Platform/Services/PicturesFolder.h"

namespace Whitmoor::Platform::Services {

PicturesFolderSharer::PicturesFolderSharer(std::optional<std::filesystem::path> folder,
                                           Environment environment)
    : _folder(std::move(folder)), _environment(std::move(environment)) {}

ShareResult PicturesFolderSharer::Share(SDL_Surface* picture, const std::string& /*text*/) {
    ShareResult result;
    if (picture == nullptr) {
        result.Error = "The screen could not be captured";
        return result;
    }
    // Without a fixed folder, the environment is read again on each call.
    const auto folder = _folder ? _folder : PicturesFolder(_environment);
    if (!folder) {
        result.Error = "No pictures folder is known (HOME is not set)";
        return result;
    }
    std::error_code error;
    // With an error_code, failure is reported in the result instead of thrown; a folder that
    // already exists is no error.
    std::filesystem::create_directories(*folder, error);
    if (error) {
        result.Error = "Cannot create " + folder->string() + ": " + error.message();
        return result;
    }
    // Local time to the second, then a counter: an earlier picture is never overwritten.
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H.%M.%S", &local);
    std::filesystem::path path = *folder / fmt::format("{} {}.png", FilePrefix, stamp);
    // If the plain name and "(2)" are taken, the loop stops at "(3)". A failed exists check
    // returns false, which also ends the loop.
    for (int i = 2; std::filesystem::exists(path, error); ++i) {
        path = *folder / fmt::format("{} {} ({}).png", FilePrefix, stamp, i);
    }
    if (!Engine::ScreenCapture::SavePng(picture, path)) {
        result.Error = "Cannot write " + path.string();
        return result;
    }
    result.Ok = true;
    result.SavedPath = path;
    return result;
}

}  // namespace Whitmoor::Platform::Services
