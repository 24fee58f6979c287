/*
 * Lines up a node's active children and, on request, sizes the node to them. One pass measures the
 * children, sets the node's own size, then places each child from a running pen. Update repeats
 * this pass, so a child's anchor, pivot and position set elsewhere are overwritten.
 */
#include "Platform/Engine/UI/StackLayout.h"

#include <vector>

namespace Whitmoor::Platform::Engine {

StackLayout::StackLayout(std::string name, StackAxis axis) : Node(std::move(name)), _axis(axis) {}

void StackLayout::LayoutNow() {
    std::vector<Node*> items;
    for (const auto& child : Children()) {
        if (child->IsActiveSelf() && !child->IsDestroyed()) {
            items.push_back(child.get());
        }
    }
    const bool across = _axis == StackAxis::Horizontal;
    // Padding is x left, y bottom, z right, w top. Padding 10 and 10, items 100 and 50, and
    // spacing 8 give 178.
    float length = across ? _padding.x + _padding.z : _padding.y + _padding.w;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const glm::vec2 size = items[i]->Size();
        length += (across ? size.x : size.y) + (i > 0 ? _spacing : 0.0f);
    }
    if (_fit) {
        const glm::vec2 parentSize = Parent() != nullptr ? Parent()->RectSize() : glm::vec2(0.0f);
        const glm::vec2 stretch = (AnchorMax() - AnchorMin()) * parentSize;
        // Size counts on top of the span between the anchors, so that span comes off: 178 under a
        // 400 wide parent with full stretch gives -222. This must precede RectSize below, which
        // measures the fitted box.
        SetSize(across ? glm::vec2(length - stretch.x, Size().y) : glm::vec2(Size().x, length - stretch.y));
    }
    const glm::vec2 box = RectSize();
    const float factor = _cross == StackAlign::Start ? 0.0f : _cross == StackAlign::Center ? 0.5f : 1.0f;
    float pen = across ? _padding.x : _padding.w;
    for (Node* item : items) {
        // Items are placed by their own size; anchors at the top-left corner keep the maths plain.
        glm::vec2 size = item->Size();
        if (across) {
            const float room = box.y - _padding.y - _padding.w;
            if (_stretchCross) {
                size.y = room;
            }
            item->SetAnchor({0.0f, 1.0f});
            item->SetPivot({0.0f, 1.0f});
            item->SetSize(size);
            // Y grows upwards from the top-left anchor, hence the minus. Room 80, height 40, top
            // padding 10 and centring give -(10 + 20) = -30.
            item->SetPosition({pen, -(_padding.w + (room - size.y) * factor)});
            pen += size.x + _spacing;
        } else {
            const float room = box.x - _padding.x - _padding.z;
            if (_stretchCross) {
                size.x = room;
            }
            item->SetAnchor({0.0f, 1.0f});
            item->SetPivot({0.0f, 1.0f});
            item->SetSize(size);
            item->SetPosition({_padding.x + (room - size.x) * factor, -pen});
            pen += size.y + _spacing;
        }
    }
}

void StackLayout::Update(double) {
    LayoutNow();
}

}  // namespace Whitmoor::Platform::Engine
