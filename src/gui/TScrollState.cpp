/*
 * Turns content size, page and position into a thumb rectangle, and turns pointer, wheel and
 * command input back into a position. Size changes come through init or setRange and position
 * changes through scrollTo; a change ends in update, which restores 0 <= position <= maxPosition
 * and recomputes the thumb. Mouse coordinates pass through positionAt first and are clamped in
 * scrollTo. A drag spans several mouse events, with its state kept in dragging_ and dragOffset_.
 */
#include "gui/TScrollState.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "render/TGuiMouseEvent.h"

// The position and a running drag survive this call, so a layout can repeat it; update() pulls the
// position back when the new range is shorter.
void TScrollState::init(bool horizontal, int x, int y, int thickness, int length, int total, int page) {
    horizontal_ = horizontal;
    trackRect_ = horizontal ? TRect(x, y, length, thickness) : TRect(x, y, thickness, length);
    total_ = total;
    page_ = page;
    update();
}

void TScrollState::update() {
    maxPosition_ = std::max(total_ - page_, 0);
    position_ = std::clamp(position_, 0, maxPosition_);
    const TRect& t = trackRect_;
    // The content fits, so the thumb fills the track inside a one-pixel rim. Leaving here also
    // keeps a maxPosition_ of 0 out of the division below.
    if (maxPosition_ == 0) {
        thumbRect_ = TRect(t.x + 1, t.y + 1, t.w - 2, t.h - 2);
        return;
    }
    const int length = barLength();
    const int64_t scaled = int64_t(page_) * int64_t(length - 2) / int64_t(total_);
    // The page's share of the track, but at least a fifth of the length or 24, whichever is
    // smaller. Length 102, total 200, page 50: share 50 * 100 / 200 = 25, minimum 20, so 25. That
    // leaves 75 free, and position 60 of 150 gives offset 30.
    const int thumb = std::max(std::min(length / 5, 24), int(scaled));
    const int free = length - 2 - thumb;
    // Scaled before the division: a free length below maxPosition still moves the thumb.
    int64_t offset = int64_t(free) * int64_t(position_) / int64_t(maxPosition_);
    // A tiny track can make free negative; the upper bound of 0 keeps the clamp's limits in order.
    offset = std::clamp<int64_t>(offset, 0, std::max(free, 0));
    if (horizontal_)
        thumbRect_ = TRect(t.x + 1 + int(offset), t.y + 1, thumb, t.h - 2);
    else
        thumbRect_ = TRect(t.x + 1, t.y + 1 + int(offset), t.w - 2, thumb);
}

bool TScrollState::setRange(int total, int position) {
    if (total == total_ && (position < 0 || position == position_))
        return false;
    total_ = total;
    if (position >= 0)
        position_ = position;
    update();
    return true;
}

bool TScrollState::scrollTo(int value, bool relative, bool byPage) {
    // 64 bits hold value times page plus the position without overflow. Page 20, position 30,
    // value -1, relative and by page: -20 + 30 = 10.
    int64_t target = value;
    if (byPage)
        target *= page_;
    if (relative)
        target += position_;
    const int clamped = int(std::clamp<int64_t>(target, 0, maxPosition_));
    if (clamped == position_)
        return false;
    position_ = clamped;
    update();
    return true;
}

bool TScrollState::doScrollAction(int kind) {
    if (!scrolls())
        return false;
    switch (kind) {
    case scrollStepUp:
    case scrollStepDown:
        return !horizontal_ && scrollTo(kind == scrollStepUp ? -1 : 1, true, false);
    case scrollStepLeft:
    case scrollStepRight:
        return horizontal_ && scrollTo(kind == scrollStepLeft ? -1 : 1, true, false);
    case scrollPageBack: return scrollTo(-1, true, true);
    case scrollPageForward: return scrollTo(1, true, true);
    case scrollToStart: return scrollTo(0, false, false);
    case scrollToEnd: return scrollTo(maxPosition_, false, false);
    default: return false;
    }
}

bool TScrollState::positionAt(int along, int& out) const {
    const int room = barLength() - thumbLength();
    if (room <= 0)
        return false;
    // The result may lie outside 0..maxPosition; scrollTo clamps it. Track 102, thumb 25,
    // maxPosition 150: along 31 gives 31 * 150 / 77 = 60.4, so 60.
    out = int(std::clamp(std::lround(double(along) * double(maxPosition_) / double(room)), long(INT32_MIN),
                         long(INT32_MAX)));
    return true;
}

bool TScrollState::mouseEvent(TGuiMouseEvent& e, bool* dragOut, int dx, int dy) {
    // This return leaves dragOut unwritten, so callers initialise it.
    if (!scrolls())
        return false;
    const int px = e.topX + dx;
    const int py = e.topY + dy;
    const int s = horizontal_ ? px : py;
    bool moved = false;
    int target = 0;
    if (dragging_) {
        if (e.leftHeld) {
            if (positionAt(s + dragOffset_, target))
                moved = scrollTo(target, false, false);
        } else {
            dragging_ = false;
        }
        e.handled = true;
    } else if (e.kind == mouseLeftDown) {
        const int part = hitTest(px, py);
        if (part == scrollPartThumb) {
            dragging_ = true;
            // Adding a later pointer coordinate to this gives the thumb's start within the track.
            // Track at 10, thumb at 41, press at 50: -19, so a move to 60 yields 41.
            dragOffset_ = horizontal_ ? thumbRect_.x - px - trackRect_.x : thumbRect_.y - py - trackRect_.y;
            e.handled = true;
        } else if (part == scrollPartBefore || part == scrollPartAfter) {
            const int start = horizontal_ ? trackRect_.x : trackRect_.y;
            // Half the thumb is taken off so that it centres on the pointer; no drag starts.
            if (positionAt(s - thumbLength() / 2 - start, target))
                moved = scrollTo(target, false, false);
            e.handled = true;
        }
    } else if (e.kind == mouseWheel) {
        moved = scrollTo(-e.wheel, true, false);
    }
    if (dragOut)
        *dragOut = dragging_;
    return moved;
}

void TScrollState::getPartRect(int part, TRect& out) const {
    const TRect& t = trackRect_;
    const TRect& b = thumbRect_;
    switch (part) {
    case scrollPartThumb: out = b; break;
    case scrollPartBefore:
        out = horizontal_ ? TRect(t.x + 1, t.y + 1, b.x - t.x - 2, b.h) : TRect(t.x + 1, t.y + 1, b.w, b.y - t.y - 2);
        break;
    case scrollPartAfter:
        out = horizontal_ ? TRect(b.x + b.w, t.y + 1, t.x + t.w - b.x - b.w - 2, b.h)
                          : TRect(t.x + 1, b.y + b.h, b.w, t.y + t.h - b.y - b.h - 2);
        break;
    default: break;
    }
}

int TScrollState::hitTest(int x, int y) const {
    if (!scrolls() || !trackRect_.contains(x, y))
        return scrollPartNone;
    if (thumbRect_.contains(x, y))
        return scrollPartThumb;
    const int along = horizontal_ ? x : y;
    const int thumbStart = horizontal_ ? thumbRect_.x : thumbRect_.y;
    if (along < thumbStart)
        return scrollPartBefore;
    if (along >= thumbStart + thumbLength())
        return scrollPartAfter;
    // Reached on the rim beside the thumb, across the bar.
    return scrollPartNone;
}

void drawScrollBar(TDrawList& list, const TScrollState& scroll, const TScrollBarColors& colors) {
    if (!scroll.scrolls())
        return;
    list.addRect(scroll.trackRect(), colors.background);
    list.addRect(scroll.thumbRect(), colors.thumb);
    list.addFrame(scroll.thumbRect(), colors.thumbBorder, 1);
}
