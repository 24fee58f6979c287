#pragma once
// A sound loaded by name from the asset folders ("Sounds/<name>.wav"). When audio is off (no
// device) the clip still knows its name and length, so muted play behaves the same.

#include <SDL2/SDL_mixer.h>

#include <memory>
#include <string>

namespace Whitmoor::Platform::Engine {

struct AudioClip {
    std::string name;
    double seconds = 0.0;
    // Null when muted or when the file is missing.
    std::shared_ptr<Mix_Chunk> chunk;
};

}  // namespace Whitmoor::Platform::Engine
