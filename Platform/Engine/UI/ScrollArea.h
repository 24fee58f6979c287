#pragma once
// A clipped viewport over a larger content node that the pointer drags (and the wheel scrolls),
// with inertia and an elastic edge. With page snapping on, it settles on whole pages the size of
// the viewport: a quick swipe turns one page, a slow drag goes to the nearest page. Main thread only.
//
// The content is anchored at the viewport's top-left corner. Its position runs from 0 to
// -(content width - viewport width) across, and from 0 to (content height - viewport height) down.

#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "Platform/Engine/Core/Event.h"
#include "Platform/Engine/Scene/Node.h"
#include "Platform/Engine/UI/PointerHandlers.h"

namespace Whitmoor::Platform::Engine {

class ScrollArea : public Node, public IDragHandler, public IScrollHandler, public IPointerPressHandler {
public:
    // A flick faster than this (canvas units per second) turns a page.
    static constexpr float PageSwipeSpeed = 500.0f;

    explicit ScrollArea(std::string name = {});

    Node& Content() { return *_content; }
    void SetHorizontal(bool horizontal) { _horizontal = horizontal; }
    void SetVertical(bool vertical) { _vertical = vertical; }
    bool Horizontal() const { return _horizontal; }
    bool Vertical() const { return _vertical; }
    // Units per second lost per second, as a share kept (0.135: most speed gone in a second).
    void SetDecelerationRate(float rate) { _decelerationRate = rate; }

    // How far the content can move on each axis (never negative).
    glm::vec2 ScrollRange();
    // x: 0 at the left edge .. 1 at the right; y: 1 at the top .. 0 at the bottom.
    glm::vec2 NormalizedPosition();
    void SetNormalizedPosition(glm::vec2 normalized);
    // Scroll offset: x to the right, y downwards, both from 0.
    glm::vec2 ScrollOffset() const { return {-_content->Position().x, _content->Position().y}; }
    void SetScrollOffset(glm::vec2 offset);

    // Pages across (or down, for a vertical area) of the viewport's size.
    void SetPageSnap(bool snap) { _pageSnap = snap; }
    bool PageSnap() const { return _pageSnap; }
    int PageCount();
    // The page nearest to the current position.
    int CurrentPage();
    // Animated: glides there and raises PageSettled; otherwise jumps there and raises it at once.
    void GoToPage(int page, bool animated = true);
    bool IsDragging() const { return _dragging; }
    bool IsMoving() const { return _target.has_value() || glm::length(_velocity) > 0.0f; }

    Event<glm::vec2> ValueChanged;  // the normalised position, whenever the content moves
    Event<> DragStarted;
    Event<> DragEnded;
    Event<int> PageSettled;

    void OnPointerDown(const PointerEventData& event) override;
    void OnPointerUp(const PointerEventData& event) override;
    void OnBeginDrag(const PointerEventData& event) override;
    void OnDrag(const PointerEventData& event) override;
    void OnEndDrag(const PointerEventData& event) override;
    void OnScroll(const PointerEventData& event) override;

protected:
    void Update(double deltaSeconds) override;

private:
    float PageSize();
    glm::vec2 OffsetOfPage(int page);
    glm::vec2 Clamp(glm::vec2 offset);
    void Move(glm::vec2 offset);

    Node* _content;
    bool _horizontal = true;
    bool _vertical = true;
    bool _pageSnap = false;
    bool _dragging = false;
    float _decelerationRate = 0.135f;
    glm::vec2 _dragStartOffset{0.0f};
    glm::vec2 _dragStartPointer{0.0f};
    glm::vec2 _velocity{0.0f};
    glm::vec2 _lastDragPointer{0.0f};
    double _lastDragTime = 0.0;
    double _time = 0.0;
    std::optional<glm::vec2> _target;
    std::optional<int> _targetPage;
};

}  // namespace Whitmoor::Platform::Engine
