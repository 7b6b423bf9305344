// The model and mouse logic of one scroll bar of the OpenGL-drawn GUI: content size, visible
// page and position, the geometry of the track and the thumb, dragging, track clicks, the wheel
// and the scroll commands of the scrolling actions. It draws nothing: its owner draws the track
// and the thumb from its rectangles (drawScrollBar does the common form).
//
// Coordinates are the owner's drawing coordinates (top-left origin, y down). GUI thread only.
#pragma once

#include "foundation/TRect.h"
#include "render/TDrawList.h"

struct TGuiMouseEvent;

// Commands of doScrollAction.
enum TScrollCommand : int {
    scrollStepUp = 0,     // vertical bars only
    scrollStepDown = 1,   // vertical bars only
    scrollStepLeft = 2,   // horizontal bars only
    scrollStepRight = 3,  // horizontal bars only
    scrollPageBack = 4,
    scrollPageForward = 5,
    scrollToStart = 6,
    scrollToEnd = 7,
};

// Parts of the bar (hitTest, getPartRect).
enum TScrollPart : int { scrollPartNone = 0, scrollPartThumb = 1, scrollPartBefore = 2, scrollPartAfter = 3 };

class TScrollState {
public:
    // horizontal: width = length, height = thickness; vertical the other way round.
    void init(bool horizontal, int x, int y, int thickness, int length, int total, int page);
    // maxPosition, the clamped position and the thumb from the current fields.
    void update();
    // A new total and, when position is not negative, a new position. False (nothing changes)
    // when the total is unchanged and position is negative or the current one.
    bool setRange(int total, int position);
    // byPage multiplies value by the page; relative adds the position. False when it stays.
    bool scrollTo(int value, bool relative, bool byPage);
    bool doScrollAction(int kind);
    // dx, dy move the record's top-left coordinates to the bar's; dragOut (may be null) gets
    // whether the thumb is dragged. True when the position changed.
    bool mouseEvent(TGuiMouseEvent& e, bool* dragOut, int dx, int dy);
    // Thumb, or the track before or after it; any other part leaves out unchanged.
    void getPartRect(int part, TRect& out) const;
    int hitTest(int x, int y) const;

    const TRect& trackRect() const { return trackRect_; }
    const TRect& thumbRect() const { return thumbRect_; }
    int total() const { return total_; }
    int position() const { return position_; }
    int maxPosition() const { return maxPosition_; }
    int page() const { return page_; }
    bool horizontal() const { return horizontal_; }
    bool dragging() const { return dragging_; }
    // The content does not fit: the bar scrolls.
    bool scrolls() const { return total_ > page_; }

private:
    int barLength() const { return horizontal_ ? trackRect_.w : trackRect_.h; }
    int thumbLength() const { return horizontal_ ? thumbRect_.w : thumbRect_.h; }
    // s (pointer along the bar) less start, over the room the thumb moves in, times maxPosition,
    // rounded half away from zero; false when the track is not longer than the thumb.
    bool positionAt(int along, int& out) const;

    TRect trackRect_;
    TRect thumbRect_;
    int total_ = 0;
    int position_ = 0;
    int maxPosition_ = 0;
    int page_ = 0;
    int dragOffset_ = 0;
    bool horizontal_ = false;
    bool dragging_ = false;
};

// Colours of a drawn scroll bar.
struct TScrollBarColors {
    TDrawColor background;
    TDrawColor thumb;
    TDrawColor thumbBorder;
};

// The track filled in the background colour and the thumb with its border; nothing while the
// content fits.
void drawScrollBar(TDrawList& list, const TScrollState& scroll, const TScrollBarColors& colors);
