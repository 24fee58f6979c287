/*
 * Hands an address to SDL and turns its zero-on-success result into a bool, logging SDL's reason
 * on failure.
 */
#include "Platform/Services/SdlUrlOpener.h"

#include <SDL2/SDL.h>
#include <spdlog/spdlog.h>

namespace Whitmoor::Platform::Services {

bool SdlUrlOpener::OpenUrl(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) != 0) {
        spdlog::warn("Cannot open {}: {}", url, SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace Whitmoor::Platform::Services
