#pragma once
// Places its active children in a grid of equal cells, left to right and top to bottom, from the
// top-left corner inside the padding; a fixed number of columns, or as many as fit. Can grow its
// own height to fit the rows (a scroll area's content). Lays out every frame. Main thread only.

#include <string>

#include <glm/glm.hpp>

#include "Platform/Engine/Scene/Node.h"

namespace Whitmoor::Platform::Engine {

class GridLayout : public Node {
public:
    explicit GridLayout(std::string name = {});

    void SetCellSize(glm::vec2 size) { _cellSize = size; }
    void SetSpacing(glm::vec2 spacing) { _spacing = spacing; }
    // Left, bottom, right, top.
    void SetPadding(glm::vec4 padding) { _padding = padding; }
    // Zero: as many columns as fit the width.
    void SetColumns(int columns) { _columns = columns; }
    // Centres the grid's rows across the width.
    void SetCenterRows(bool center) { _centerRows = center; }
    void SetFitHeight(bool fit) { _fitHeight = fit; }

    int ColumnCount();
    void LayoutNow();

protected:
    void Update(double deltaSeconds) override;

private:
    glm::vec2 _cellSize{100.0f, 100.0f};
    glm::vec2 _spacing{0.0f, 0.0f};
    glm::vec4 _padding{0.0f};
    int _columns = 0;
    bool _centerRows = false;
    bool _fitHeight = false;
};

}  // namespace Whitmoor::Platform::Engine
