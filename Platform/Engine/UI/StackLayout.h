#pragma once
// Places its active children one after another, across (left to right) or down (top to bottom),
// each at its own size, with spacing and padding, aligned on the other axis; can fit its own size
// to them. Lays out every frame. Main thread only.

#include <string>

#include <glm/glm.hpp>

#include "Platform/Engine/Scene/Node.h"

namespace Whitmoor::Platform::Engine {

enum class StackAxis { Horizontal, Vertical };
enum class StackAlign { Start, Center, End };

class StackLayout : public Node {
public:
    explicit StackLayout(std::string name = {}, StackAxis axis = StackAxis::Horizontal);

    void SetAxis(StackAxis axis) { _axis = axis; }
    void SetSpacing(float spacing) { _spacing = spacing; }
    // Left, bottom, right, top.
    void SetPadding(glm::vec4 padding) { _padding = padding; }
    // On the other axis: top/left (Start), middle, bottom/right (End).
    void SetCrossAlign(StackAlign align) { _cross = align; }
    // Stretches every child across the other axis.
    void SetStretchCross(bool stretch) { _stretchCross = stretch; }
    // Sizes this node along the axis to its children.
    void SetFitContent(bool fit) { _fit = fit; }

    void LayoutNow();

protected:
    void Update(double deltaSeconds) override;

private:
    StackAxis _axis;
    float _spacing = 0.0f;
    glm::vec4 _padding{0.0f};
    StackAlign _cross = StackAlign::Center;
    bool _stretchCross = false;
    bool _fit = false;
};

}  // namespace Whitmoor::Platform::Engine
