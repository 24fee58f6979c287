#pragma once
// The desktop's sharing: the picture is written as PNG into the user's pictures folder (made when
// missing) under a new name each time, and the path is given back for the screen to show. The
// text has nowhere to go on the desktop and is dropped. Main thread.

#include <filesystem>
#include <optional>
#include <string>

#include "Platform/Services/Environment.h"
#include "Platform/Services/IPictureSharer.h"

namespace Whitmoor::Platform::Services {

class PicturesFolderSharer final : public IPictureSharer {
public:
    static constexpr const char* FilePrefix = "Whitmoor result";

    // The folder from PicturesFolder when none is given.
    explicit PicturesFolderSharer(std::optional<std::filesystem::path> folder = std::nullopt,
                                  Environment environment = ProcessEnvironment());

    ShareResult Share(SDL_Surface* picture, const std::string& text) override;

private:
    std::optional<std::filesystem::path> _folder;
    Environment _environment;
};

}  // namespace Whitmoor::Platform::Services
