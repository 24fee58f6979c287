/*
 * Keeps one scale and one offset for the canvas, recomputed on each output size change, and
 * applies them in both directions.
 */
#include "Platform/Engine/Render/CanvasScaler.h"

#include <algorithm>

namespace Whitmoor::Platform::Engine {

CanvasScaler::CanvasScaler(glm::vec2 referenceSize) : _reference(referenceSize) {
    SetOutputSize({1920, 1080});
}

void CanvasScaler::SetOutputSize(glm::ivec2 pixels) {
    // Clamping to one pixel keeps the scale above zero, since PixelToCanvas divides by it.
    _output = glm::max(pixels, glm::ivec2(1, 1));
    const glm::vec2 output(_output);
    // A 2560 x 1080 output gives min(1.33, 1) = 1 and side bars of 320 pixels.
    _scale = std::min(output.x / _reference.x, output.y / _reference.y);
    _offset = (output - _reference * _scale) * 0.5f;
}

Rect CanvasScaler::CanvasPixelRect() const {
    return {_offset.x, _offset.y, _reference.x * _scale, _reference.y * _scale};
}

glm::vec2 CanvasScaler::CanvasToPixel(glm::vec2 canvas) const {
    return {_offset.x + canvas.x * _scale, _offset.y + (_reference.y - canvas.y) * _scale};
}

glm::vec2 CanvasScaler::PixelToCanvas(glm::vec2 pixel) const {
    return {(pixel.x - _offset.x) / _scale, _reference.y - (pixel.y - _offset.y) / _scale};
}

}  // namespace Whitmoor::Platform::Engine
