/*
 * Works out the column count, optionally sets its own height to match the rows, then overwrites
 * anchor, pivot, size and position of each active child, so values set on a cell by hand last
 * until the next Update.
 */
#include "Platform/Engine/UI/GridLayout.h"

#include <algorithm>
#include <cmath>

namespace Whitmoor::Platform::Engine {

GridLayout::GridLayout(std::string name) : Node(std::move(name)) {}

int GridLayout::ColumnCount() {
    if (_columns > 0) {
        return _columns;
    }
    const float width = RectSize().x - _padding.x - _padding.z;
    // n cells need n - 1 gaps, so one extra gap is added to the width before dividing: width 320,
    // cells 100, spacing 10 gives 330 / 110 = 3. A grid too narrow for one cell still gets one
    // column.
    return std::max(1, static_cast<int>(std::floor((width + _spacing.x) / (_cellSize.x + _spacing.x))));
}

void GridLayout::LayoutNow() {
    const int columns = ColumnCount();
    std::vector<Node*> cells;
    for (const auto& child : Children()) {
        if (child->IsActiveSelf() && !child->IsDestroyed()) {
            cells.push_back(child.get());
        }
    }
    // Rounds up: 7 cells in 3 columns give (7 + 2) / 3 = 3 rows.
    const int rows = static_cast<int>((cells.size() + static_cast<std::size_t>(columns) - 1) /
                                      static_cast<std::size_t>(columns));
    if (_fitHeight) {
        const float height = _padding.y + _padding.w + static_cast<float>(rows) * _cellSize.y +
                             static_cast<float>(std::max(0, rows - 1)) * _spacing.y;
        // Stretched anchors already add a share of the parent's height, so it is taken off here.
        SetSize({Size().x, height - (AnchorMax().y - AnchorMin().y) *
                                        (Parent() != nullptr ? Parent()->RectSize().y : 0.0f)});
    }
    const float width = RectSize().x;
    const float rowWidth =
        static_cast<float>(columns) * _cellSize.x + static_cast<float>(columns - 1) * _spacing.x;
    const float left = _centerRows ? (width - rowWidth) * 0.5f : _padding.x;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const int column = static_cast<int>(i) % columns;
        const int row = static_cast<int>(i) / columns;
        Node* cell = cells[i];
        cell->SetAnchor({0.0f, 1.0f});
        cell->SetPivot({0.5f, 0.5f});
        cell->SetSize(_cellSize);
        // Positions are cell centres measured from the top-left corner; y grows upwards, so lower
        // rows are more negative.
        cell->SetPosition(
            {left + static_cast<float>(column) * (_cellSize.x + _spacing.x) + _cellSize.x * 0.5f,
             -(_padding.w + static_cast<float>(row) * (_cellSize.y + _spacing.y) + _cellSize.y * 0.5f)});
    }
}

void GridLayout::Update(double) {
    LayoutNow();
}

}  // namespace Whitmoor::Platform::Engine
