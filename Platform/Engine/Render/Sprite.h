#pragma once
// A picture to draw: a region of a texture and its size in canvas units. An empty sprite (no
// texture) is what a missing picture gives; images draw it as a plain colour block.

#include <SDL2/SDL.h>

#include <memory>
#include <string>

#include <glm/glm.hpp>

namespace Whitmoor::Platform::Engine {

struct Sprite {
    std::shared_ptr<SDL_Texture> texture;
    SDL_Rect source{0, 0, 0, 0};
    // Natural size in canvas units (an SVG's own size; a PNG's pixels).
    glm::vec2 size{0.0f, 0.0f};
    // Nine-slice borders in canvas units (left, bottom, right, top); zero for none.
    glm::vec4 border{0.0f};
    // The sliced middle and edges are plain white (the shapes the library makes): they can be
    // filled instead of stretched, which is much cheaper without a graphics card.
    bool plainInterior = false;
    // Every pixel is fully opaque (known only where someone checked): it may be drawn unblended.
    bool opaque = false;
    std::string name;

    bool IsEmpty() const { return texture == nullptr; }
    // Texture pixels per canvas unit (an SVG rasterised at twice its size gives 2).
    float PixelsPerUnit() const { return size.x > 0.0f ? static_cast<float>(source.w) / size.x : 1.0f; }
};

}  // namespace Whitmoor::Platform::Engine
