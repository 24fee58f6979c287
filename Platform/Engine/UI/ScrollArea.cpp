/*
 * Turns drags, wheel steps and page requests into a position of the content node. Input handlers
 * set either a glide target or a fling velocity, and Update plays it out frame by frame: the
 * target comes first, then the velocity, then a check that the content still lies within its
 * range. Moves of the content go through Move, which raises ValueChanged. While a drag is on,
 * Update only advances the clock that OnDrag uses to measure speed.
 */
#include "Platform/Engine/UI/ScrollArea.h"

#include <algorithm>
#include <cmath>

namespace Whitmoor::Platform::Engine {

namespace {

// How strongly a glide closes on its target, per second.
constexpr float GlideRate = 14.0f;
// How far a drag beyond the edge follows the pointer.
constexpr float Elasticity = 0.35f;
// Canvas units scrolled per wheel step when page snapping is off.
constexpr float WheelStep = 80.0f;

}  // namespace

ScrollArea::ScrollArea(std::string name) : Node(std::move(name)) {
    SetSize({800.0f, 600.0f});
    SetClipsChildren(true);
    SetBlocksPointer(true);
    _content = &AddChild<Node>("Content");
    // Anchor and pivot share the top-left corner, so position (0, 0) is scroll offset (0, 0).
    _content->SetAnchor({0.0f, 1.0f});
    _content->SetPivot({0.0f, 1.0f});
    _content->SetPosition({0.0f, 0.0f});
    _content->SetSize({800.0f, 600.0f});
}

glm::vec2 ScrollArea::ScrollRange() {
    const glm::vec2 view = RectSize();
    const glm::vec2 content = _content->RectSize();
    // Content of 1200 by 2000 in a view of 800 by 600 gives (400, 1400); content smaller than the
    // view gives 0, not a negative range.
    return glm::max(content - view, glm::vec2(0.0f));
}

glm::vec2 ScrollArea::NormalizedPosition() {
    const glm::vec2 range = ScrollRange();
    const glm::vec2 offset = ScrollOffset();
    // The y axis is flipped: offset 350 of 1400 gives 0.75. An axis with no range reports its
    // start, left (0) or top (1), and avoids a division by zero.
    return {range.x > 0.0f ? offset.x / range.x : 0.0f, range.y > 0.0f ? 1.0f - offset.y / range.y : 1.0f};
}

void ScrollArea::SetNormalizedPosition(glm::vec2 normalized) {
    const glm::vec2 range = ScrollRange();
    // A glide or fling left running would carry the content away from the new position at the next
    // Update.
    _target.reset();
    _targetPage.reset();
    _velocity = glm::vec2(0.0f);
    Move({std::clamp(normalized.x, 0.0f, 1.0f) * range.x,
          (1.0f - std::clamp(normalized.y, 0.0f, 1.0f)) * range.y});
}

void ScrollArea::SetScrollOffset(glm::vec2 offset) {
    _target.reset();
    _targetPage.reset();
    _velocity = glm::vec2(0.0f);
    Move(Clamp(offset));
}

glm::vec2 ScrollArea::Clamp(glm::vec2 offset) {
    return glm::clamp(offset, glm::vec2(0.0f), ScrollRange());
}

// Does not clamp, because drags and flings may overshoot; callers that must stay in range clamp
// first. A disabled axis keeps its present offset whatever is passed in.
void ScrollArea::Move(glm::vec2 offset) {
    if (!_horizontal) {
        offset.x = ScrollOffset().x;
    }
    if (!_vertical) {
        offset.y = ScrollOffset().y;
    }
    const glm::vec2 before = ScrollOffset();
    // The inverse of ScrollOffset: x is negated, y is not.
    _content->SetPosition({-offset.x, offset.y});
    if (offset != before) {
        ValueChanged.Invoke(NormalizedPosition());
    }
}

float ScrollArea::PageSize() {
    const glm::vec2 view = RectSize();
    // Pages run across whenever horizontal scrolling is on, even if vertical scrolling is on too.
    return _horizontal ? view.x : view.y;
}

int ScrollArea::PageCount() {
    const float page = PageSize();
    if (page <= 0.0f) {
        return 1;
    }
    const glm::vec2 content = _content->RectSize();
    const float length = _horizontal ? content.x : content.y;
    // Rounds to the nearest whole page: 2500 units in an 800-unit view is 3.125, so 3 pages.
    // Content shorter than half a page still counts as one.
    return std::max(1, static_cast<int>(std::lround(length / page)));
}

int ScrollArea::CurrentPage() {
    const float page = PageSize();
    if (page <= 0.0f) {
        return 0;
    }
    const glm::vec2 offset = ScrollOffset();
    const float along = _horizontal ? offset.x : offset.y;
    // Offset 1100 with 800-unit pages is 1.375, so page 1; from 1200 on it is page 2. The clamp
    // covers offsets beyond the edges.
    return std::clamp(static_cast<int>(std::lround(along / page)), 0, PageCount() - 1);
}

glm::vec2 ScrollArea::OffsetOfPage(int page) {
    const float along = static_cast<float>(page) * PageSize();
    const glm::vec2 offset = ScrollOffset();
    // The last page may be a partial one: with 2000 units of content in an 800-unit view, page 2
    // would start at 1600 but stops at 1200.
    return Clamp(_horizontal ? glm::vec2(along, offset.y) : glm::vec2(offset.x, along));
}

void ScrollArea::GoToPage(int page, bool animated) {
    page = std::clamp(page, 0, PageCount() - 1);
    _velocity = glm::vec2(0.0f);
    const glm::vec2 target = OffsetOfPage(page);
    if (!animated) {
        // Cleared before the event, so a glide that a PageSettled handler starts is kept.
        _target.reset();
        _targetPage.reset();
        Move(target);
        PageSettled.Invoke(page);
        return;
    }
    // Update does the moving and raises PageSettled on arrival, even when the content is already
    // there.
    _target = target;
    _targetPage = page;
}

void ScrollArea::OnPointerDown(const PointerEventData&) {
    // A touch stops a fling; a page glide goes on unless the touch becomes a drag.
    _velocity = glm::vec2(0.0f);
}

void ScrollArea::OnPointerUp(const PointerEventData&) {
    // A press that never became a drag can leave the content between pages; a running glide will
    // settle by itself, and a drag is settled by OnEndDrag.
    if (!_dragging && _pageSnap && !_target) {
        const int page = CurrentPage();
        if (OffsetOfPage(page) != ScrollOffset()) {
            GoToPage(page, true);
        }
    }
}

void ScrollArea::OnBeginDrag(const PointerEventData& event) {
    _dragging = true;
    _target.reset();
    _targetPage.reset();
    _velocity = glm::vec2(0.0f);
    _dragStartOffset = ScrollOffset();
    // Measured from the press, so the distance covered before the drag was recognised is not lost;
    // the speed is measured from the current position instead.
    _dragStartPointer = event.pressPosition;
    _lastDragPointer = event.position;
    _lastDragTime = _time;
    DragStarted.Invoke();
}

void ScrollArea::OnDrag(const PointerEventData& event) {
    if (!_dragging) {
        return;
    }
    const glm::vec2 moved = event.position - _dragStartPointer;
    // Computed from the start of the drag rather than step by step, so the elastic reduction below
    // is not applied to its own result. Content follows the pointer: moving right lowers x, moving
    // up raises y.
    glm::vec2 offset = _dragStartOffset + glm::vec2(-moved.x, moved.y);
    const glm::vec2 clamped = Clamp(offset);
    // Only the part beyond the edge is reduced: 100 units past it shows as 35.
    offset = clamped + (offset - clamped) * Elasticity;
    const double elapsed = _time - _lastDragTime;
    // The clock advances only in Update, so several events may share one time. Their movement is
    // not lost: the last pointer stays put until time has passed.
    if (elapsed > 1e-6) {
        const glm::vec2 step = event.position - _lastDragPointer;
        const glm::vec2 velocity = glm::vec2(-step.x, step.y) / static_cast<float>(elapsed);
        // Smoothed, so one uneven frame does not decide the fling.
        _velocity = _velocity * 0.2f + velocity * 0.8f;
        _lastDragPointer = event.position;
        _lastDragTime = _time;
    }
    Move(offset);
}

void ScrollArea::OnEndDrag(const PointerEventData&) {
    if (!_dragging) {
        return;
    }
    _dragging = false;
    // A pointer that stopped before letting go has no fling left.
    if (_time - _lastDragTime > 0.1) {
        _velocity = glm::vec2(0.0f);
    }
    if (_pageSnap) {
        const float page = PageSize();
        const glm::vec2 offset = ScrollOffset();
        const float along = _horizontal ? offset.x : offset.y;
        const float speed = _horizontal ? _velocity.x : _velocity.y;
        int target = CurrentPage();
        // A swipe turns to the next page boundary in its direction: at offset 900 with 800-unit
        // pages, forward gives 1 + 1 = 2 and backward 2 - 1 = 1. GoToPage clamps results beyond
        // either end.
        if (page > 0.0f && speed > PageSwipeSpeed) {
            target = static_cast<int>(std::floor(along / page)) + 1;
        } else if (page > 0.0f && speed < -PageSwipeSpeed) {
            target = static_cast<int>(std::ceil(along / page)) - 1;
        }
        GoToPage(target, true);
    } else if (Clamp(ScrollOffset()) != ScrollOffset()) {
        _velocity = glm::vec2(0.0f);
        _target = Clamp(ScrollOffset());
    }
    // Raised last, so a handler can replace the glide or fling chosen above.
    DragEnded.Invoke();
}

void ScrollArea::OnScroll(const PointerEventData& event) {
    if (_pageSnap) {
        const float step = _horizontal ? -event.scroll.x - event.scroll.y : -event.scroll.y;
        if (step != 0.0f) {
            // One event turns one page however large the step, counted from the page nearest the
            // present offset, not from the target of a running glide.
            GoToPage(CurrentPage() + (step > 0.0f ? 1 : -1), true);
        }
        return;
    }
    _target.reset();
    _velocity = glm::vec2(0.0f);
    // A vertical step of -1 moves 80 units down; clamping means the wheel does not overshoot the
    // edge.
    Move(Clamp(ScrollOffset() + glm::vec2(event.scroll.x * WheelStep, -event.scroll.y * WheelStep)));
}

void ScrollArea::Update(double deltaSeconds) {
    _time += deltaSeconds;
    if (_dragging) {
        return;
    }
    const auto dt = static_cast<float>(deltaSeconds);
    if (_target) {
        const glm::vec2 offset = ScrollOffset();
        // Covers a share of the remaining distance that depends on elapsed time, so the glide
        // looks alike at any frame rate: about 21% in 1/60 s.
        const glm::vec2 next = offset + (*_target - offset) * (1.0f - std::exp(-dt * GlideRate));
        // The curve alone only approaches the target, so the last half unit is jumped.
        if (glm::length(*_target - next) < 0.5f) {
            const glm::vec2 target = *_target;
            const std::optional<int> page = _targetPage;
            // Both are cleared before the events, so a handler may start a new glide.
            _target.reset();
            _targetPage.reset();
            Move(target);
            if (page) {
                PageSettled.Invoke(*page);
            }
        } else {
            Move(next);
        }
        return;
    }
    if (glm::length(_velocity) > 0.0f) {
        const glm::vec2 offset = ScrollOffset() + _velocity * dt;
        // The rate is the share of speed kept per second: at 0.135, 300 units per second falls to
        // about 40 after one second, whatever the frame length.
        _velocity *= std::pow(_decelerationRate, dt);
        if (glm::length(_velocity) < 5.0f) {
            _velocity = glm::vec2(0.0f);
        }
        const glm::vec2 clamped = Clamp(offset);
        if (clamped != offset) {
            // Past the edge: stop and spring back.
            _velocity = glm::vec2(0.0f);
            Move(offset);
            _target = clamped;
        } else {
            Move(offset);
        }
        return;
    }
    // The content may have shrunk under the viewport.
    if (Clamp(ScrollOffset()) != ScrollOffset()) {
        _target = Clamp(ScrollOffset());
    }
}

}  // namespace Whitmoor::Platform::Engine
