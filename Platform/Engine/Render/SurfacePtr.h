#pragma once
// An owned SDL_Surface, freed when the pointer goes.

#include <SDL2/SDL.h>

#include <memory>

namespace Whitmoor::Platform::Engine {

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

}  // namespace Whitmoor::Platform::Engine
