#pragma once
// Reads the frame on the renderer's output into a picture at the output's size, and saves it as
// PNG. Main thread only; call after the frame is drawn and before it is presented.

#include <SDL2/SDL.h>

#include <filesystem>

#include "Platform/Engine/Render/SurfacePtr.h"

namespace Whitmoor::Platform::Engine {

class ScreenCapture {
public:
    // Null when the renderer cannot be read.
    static SurfacePtr Capture(SDL_Renderer* renderer);
    // False (and a logged error) when the picture cannot be read or written.
    static bool SavePng(SDL_Surface* surface, const std::filesystem::path& path);
};

}  // namespace Whitmoor::Platform::Engine
