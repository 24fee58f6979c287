#pragma once
// A picture or a plain colour block: a sprite drawn whole, nine-sliced (corners kept, edges and
// middle stretched) or partly filled (a gauge: across, up, or round like a clock hand). Takes
// pointer hits by default. Main thread only.

#include <string>

#include "Platform/Engine/Render/Sprite.h"
#include "Platform/Engine/UI/Graphic.h"

namespace Whitmoor::Platform::Engine {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial };

class Image : public Graphic {
public:
    explicit Image(std::string name = {});

    const Engine::Sprite& Sprite() const { return _sprite; }
    void SetSprite(Engine::Sprite sprite);
    // Sizes the node to the sprite's natural size.
    void SetNativeSize();

    ImageType Type() const { return _type; }
    void SetType(ImageType type) { _type = type; }
    // Multiplies the sprite's slice borders (a smaller or larger corner radius).
    void SetSliceScale(float scale) { _sliceScale = scale; }

    FillMethod GetFillMethod() const { return _fillMethod; }
    void SetFillMethod(FillMethod method) { _fillMethod = method; }
    float FillAmount() const { return _fillAmount; }
    // 0..1, clamped.
    void SetFillAmount(float amount);
    // Horizontal: from the left (false) or the right (true); vertical: from the bottom or the top;
    // radial: from the top, clockwise (false) or counter-clockwise (true).
    void SetFillReversed(bool reversed) { _fillReversed = reversed; }

    // Keeps the sprite's aspect ratio inside the rectangle, centred.
    bool PreserveAspect() const { return _preserveAspect; }
    void SetPreserveAspect(bool preserve) { _preserveAspect = preserve; }

protected:
    void Draw(DrawContext& context, const NodeGeometry& geometry) override;

private:
    void DrawSliced(DrawContext& context, const NodeGeometry& geometry, const Rect& rect, Engine::Color tint);
    void DrawFilled(DrawContext& context, const NodeGeometry& geometry, const Rect& rect, Engine::Color tint);
    void DrawRadial(DrawContext& context, const NodeGeometry& geometry, const Rect& rect, Engine::Color tint);

    Engine::Sprite _sprite;
    ImageType _type = ImageType::Simple;
    FillMethod _fillMethod = FillMethod::Horizontal;
    float _fillAmount = 1.0f;
    bool _fillReversed = false;
    bool _preserveAspect = false;
    float _sliceScale = 1.0f;
};

}  // namespace Whitmoor::Platform::Engine
