#pragma once
// A text that shrinks its font, down to a floor, until it fits its rectangle: names and terms
// differ in length between players and languages, and a heads-up label must never spill over
// its neighbours. Main thread only.

#include <string>

#include "Platform/Engine/UI/Text.h"

namespace Whitmoor::Scripts::Match::UI {

class FittedText : public Platform::Engine::Text {
public:
    explicit FittedText(std::string name = {}, float maxFontSize = 36.0f, float minFontSize = 18.0f);

    void SetFontRange(float maxFontSize, float minFontSize);
    // Fits now (drawing does it too); true when the text fits at or above the floor.
    bool Fit();
    // Whether the laid-out text lies inside the rectangle.
    bool FitsRect();

protected:
    void Draw(Platform::Engine::DrawContext& context,
              const Platform::Engine::NodeGeometry& geometry) override;

private:
    float _maxFontSize;
    float _minFontSize;
    std::string _fittedText;
    glm::vec2 _fittedSize{-1.0f};
};

}  // namespace Whitmoor::Scripts::Match::UI
