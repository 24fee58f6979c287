/*
 * Shows a long list with few nodes: the scroll content gets the height of all rows, but only
 * indexes in view hold a row. Refresh compares the visible range with the index-to-row map, moves
 * rows that left it to a pool, and has Recycle fill the gaps from the pool or the factory. The
 * content node owns the rows; map and pool hold plain pointers, and a row sits in one of them at a
 * time.
 */
#include "Platform/Engine/UI/RecyclingList.h"

#include <algorithm>
#include <cmath>

namespace Whitmoor::Platform::Engine {

RecyclingList::RecyclingList(std::string name, float rowHeight)
    : Node(std::move(name)), _rowHeight(std::max(1.0f, rowHeight)) {
    SetSize({800.0f, 600.0f});
    _scroll = &AddChild<ScrollArea>("Scroll");
    _scroll->Stretch();
    _scroll->SetHorizontal(false);
    _scroll->Content().SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    _scroll->Content().SetSize({0.0f, 0.0f});
}

// A smaller count can leave the offset past the new end; VisibleRange then falls back to the last
// row until the scroll area glides back.
void RecyclingList::SetCount(std::size_t count) {
    _count = count;
    _scroll->Content().SetSize({0.0f, static_cast<float>(count) * _rowHeight});
    Reload();
}

// Emptying the map makes Refresh treat each visible index as missing, which is what forces the
// binder to run again.
void RecyclingList::Reload() {
    for (auto it = _rows.begin(); it != _rows.end();) {
        Node* row = it->second;
        row->SetActive(false);
        _pool.push_back(row);
        it = _rows.erase(it);
    }
    Refresh();
}

void RecyclingList::JumpTo(std::size_t index) {
    _scroll->SetScrollOffset({0.0f, static_cast<float>(index) * _rowHeight});
    Refresh();
}

Node* RecyclingList::RowFor(std::size_t index) const {
    const auto found = _rows.find(index);
    return found != _rows.end() ? found->second : nullptr;
}

std::pair<std::size_t, std::size_t> RecyclingList::VisibleRange() {
    if (_count == 0) {
        return {0, 0};
    }
    // An elastic drag above the top gives a negative offset, which must not reach the conversion
    // to an unsigned index.
    const float top = std::max(0.0f, _scroll->ScrollOffset().y);
    const float height = _scroll->RectSize().y;
    const auto first = std::min(_count - 1, static_cast<std::size_t>(std::floor(top / _rowHeight)));
    // With 96-unit rows, a 600-unit view and offset 100, first is 1 and end is ceil(700 / 96) = 8,
    // so rows 1 to 7 show.
    const auto end = std::min(_count, static_cast<std::size_t>(std::ceil((top + height) / _rowHeight)));
    return {first, std::max(end, first + 1)};
}

void RecyclingList::Recycle(std::size_t index) {
    Node* row = nullptr;
    if (!_pool.empty()) {
        row = _pool.back();
        _pool.pop_back();
    } else if (_factory) {
        auto made = _factory();
        // The index stays out of the map, so the next Refresh asks the factory again.
        if (!made) {
            return;
        }
        row = made.get();
        _scroll->Content().Adopt(std::move(made));
        ++_created;
    } else {
        return;
    }
    row->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    row->SetPivot({0.5f, 1.0f});
    row->SetSize({0.0f, _rowHeight});
    row->SetPosition({0.0f, -static_cast<float>(index) * _rowHeight});
    row->SetActive(true);
    // Registered before binding, so RowFor already finds the row inside the binder.
    _rows[index] = row;
    if (_binder) {
        _binder(*row, index);
    }
}

void RecyclingList::Refresh() {
    const auto [first, end] = VisibleRange();
    // Leaving rows go to the pool first, so the loop below can reuse them instead of making new
    // ones.
    for (auto it = _rows.begin(); it != _rows.end();) {
        if (it->first < first || it->first >= end) {
            it->second->SetActive(false);
            _pool.push_back(it->second);
            it = _rows.erase(it);
        } else {
            ++it;
        }
    }
    for (std::size_t index = first; index < end; ++index) {
        if (!_rows.contains(index)) {
            Recycle(index);
        }
    }
}

void RecyclingList::Update(double) {
    Refresh();
}

}  // namespace Whitmoor::Platform::Engine
