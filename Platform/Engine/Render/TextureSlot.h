#pragma once
// A texture a drawer keeps between frames, made again only when the renderer or the size changes.

#include <SDL2/SDL.h>

#include <memory>

#include <glm/glm.hpp>

namespace Whitmoor::Platform::Engine {

class TextureSlot {
public:
    // ARGB8888 of that access and size, with that blend mode when made; null when it cannot be made.
    SDL_Texture* Ensure(SDL_Renderer* renderer, int access, glm::ivec2 size, SDL_BlendMode blend) {
        if (!_texture || _owner != renderer || _size != size) {
            SDL_Texture* texture =
                SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, access, size.x, size.y);
            _texture =
                texture != nullptr ? std::shared_ptr<SDL_Texture>(texture, SDL_DestroyTexture) : nullptr;
            _owner = renderer;
            _size = size;
            if (_texture) {
                SDL_SetTextureBlendMode(_texture.get(), blend);
            }
        }
        return _texture.get();
    }
    SDL_Texture* Get() const { return _texture.get(); }
    void Reset() {
        _texture.reset();
        _owner = nullptr;
    }

private:
    std::shared_ptr<SDL_Texture> _texture;
    SDL_Renderer* _owner = nullptr;
    glm::ivec2 _size{0, 0};
};

}  // namespace Whitmoor::Platform::Engine
