#pragma once
// Shares a picture of the screen with a text. Main thread.

#include <SDL2/SDL.h>

#include <filesystem>
#include <string>

namespace Whitmoor::Platform::Services {

struct ShareResult {
    bool Ok = false;
    // Where the picture went, when it was written to a file.
    std::filesystem::path SavedPath;
    // Why it failed, in English, for the log and the screen's error note.
    std::string Error;
};

class IPictureSharer {
public:
    virtual ~IPictureSharer() = default;
    virtual ShareResult Share(SDL_Surface* picture, const std::string& text) = 0;
};

}  // namespace Whitmoor::Platform::Services
