#pragma once
// Maps the reference canvas (1920 x 1080 units, origin at the lower left, Y up) onto the output in
// pixels (origin at the top left, Y down): scaled to fit, centred, with bars where the aspect
// ratios differ.

#include <glm/glm.hpp>

#include "Platform/Engine/Core/Rect.h"

namespace Whitmoor::Platform::Engine {

class CanvasScaler {
public:
    static constexpr glm::vec2 DefaultReferenceSize{1920.0f, 1080.0f};

    explicit CanvasScaler(glm::vec2 referenceSize = DefaultReferenceSize);

    void SetOutputSize(glm::ivec2 pixels);
    glm::ivec2 OutputSize() const { return _output; }
    glm::vec2 ReferenceSize() const { return _reference; }
    // Output pixels per canvas unit.
    float Scale() const { return _scale; }
    // Where the canvas sits on the output, in pixels (top-left origin).
    Rect CanvasPixelRect() const;

    glm::vec2 CanvasToPixel(glm::vec2 canvas) const;
    glm::vec2 PixelToCanvas(glm::vec2 pixel) const;

private:
    glm::vec2 _reference;
    glm::ivec2 _output{0, 0};
    float _scale = 1.0f;
    glm::vec2 _offset{0.0f, 0.0f};
};

}  // namespace Whitmoor::Platform::Engine
