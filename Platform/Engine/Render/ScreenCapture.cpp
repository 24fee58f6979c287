/*
 * Reads the renderer's pixels back into a new ARGB8888 surface and writes surfaces out as PNG. The
 * caller owns what Capture returns and can pass it to SavePng, which only borrows it. Both report
 * failure through their result, null or false, and throw away a half-made picture.
 */
#include "Platform/Engine/Render/ScreenCapture.h"

#include <SDL2/SDL_image.h>
#include <spdlog/spdlog.h>

#include <system_error>

namespace Whitmoor::Platform::Engine {

SurfacePtr ScreenCapture::Capture(SDL_Renderer* renderer) {
    int width = 0;
    int height = 0;
    if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0 || width <= 0 || height <= 0) {
        return nullptr;
    }
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!surface) {
        return nullptr;
    }
    // Read without the clip of the last drawn node.
    SDL_Rect clip;
    SDL_RenderGetClipRect(renderer, &clip);
    const bool clipped = SDL_RenderIsClipEnabled(renderer) == SDL_TRUE;
    SDL_RenderSetClipRect(renderer, nullptr);
    const int result =
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, surface->pixels, surface->pitch);
    // Restored before the result is tested, so a failed read does not leave the renderer
    // unclipped.
    if (clipped) {
        SDL_RenderSetClipRect(renderer, &clip);
    }
    if (result != 0) {
        spdlog::error("Cannot read the frame: {}", SDL_GetError());
        return nullptr;
    }
    // A frame on screen is opaque, whatever alpha the renderer left behind.
    SDL_SetSurfaceBlendMode(surface.get(), SDL_BLENDMODE_NONE);
    auto* pixels = static_cast<Uint32*>(surface->pixels);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The pitch is in bytes and may include padding, so a row is pitch / 4 pixels long,
            // not width.
            pixels[y * (surface->pitch / 4) + x] |= 0xFF000000u;
        }
    }
    return surface;
}

bool ScreenCapture::SavePng(SDL_Surface* surface, const std::filesystem::path& path) {
    if (surface == nullptr) {
        return false;
    }
    std::error_code error;
    if (path.has_parent_path()) {
        // The error is not tested here: without the folder, the save below fails and is logged.
        std::filesystem::create_directories(path.parent_path(), error);
    }
    if (IMG_SavePNG(surface, path.c_str()) != 0) {
        spdlog::error("Cannot write {}: {}", path.string(), IMG_GetError());
        return false;
    }
    return true;
}

}  // namespace Whitmoor::Platform::Engine
