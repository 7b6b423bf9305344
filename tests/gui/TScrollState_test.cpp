// Scroll bar state: thumb geometry, range and scroll commands, and the mouse (wheel, drag,
// track click) driven with mouse records.
#include "gui/TScrollState.h"

#include <gtest/gtest.h>

#include "render/TGuiMouseEvent.h"

namespace {

// topX and topY are the coordinates the scroll state reads. leftHeld is set as well, because a
// later move with it false ends a drag.
TGuiMouseEvent pressAt(int x, int y) {
    TGuiMouseEvent e;
    e.kind = mouseLeftDown;
    e.leftHeld = true;
    e.topX = x;
    e.topY = y;
    return e;
}

// held false stands for a button that was let go without a release record: the next move then ends
// the drag instead of scrolling.
TGuiMouseEvent moveTo(int x, int y, bool held) {
    TGuiMouseEvent e;
    e.kind = mouseMove;
    e.leftHeld = held;
    e.topX = x;
    e.topY = y;
    return e;
}

// total 100, page 10 on a vertical bar 115 high: thumb 23, free length 90, maxPosition 90.
TScrollState verticalBar(int x = 5, int y = 7) {
    TScrollState s;
    // The arguments after the corner are thickness and length, then total and page. Thumb and free
    // length add up to the 113 pixels left after one border pixel at each end.
    s.init(false, x, y, 16, 115, 100, 10);
    return s;
}

}  // namespace

// The thumb's offset is the free length times position over maxPosition, added to the one-pixel
// border. Here both lengths are 90, so position 45 moves the thumb exactly 45 pixels.
TEST(ScrollState, ThumbLengthAndOffsetFollowThePositionOverTheFreeLength) {
    TScrollState s = verticalBar();
    EXPECT_EQ(s.trackRect(), TRect(5, 7, 16, 115));
    EXPECT_EQ(s.maxPosition(), 90);
    EXPECT_EQ(s.thumbRect(), TRect(6, 8, 14, 23));  // min(115 / 5, 24) beats 10 * 113 / 100
    ASSERT_TRUE(s.scrollTo(45, false, false));
    EXPECT_EQ(s.thumbRect(), TRect(6, 8 + 45, 14, 23));

    // Free length 90 below maxPosition 990: scaling before dividing still moves the thumb.
    TScrollState big;
    // maxPosition is 1000 - 10 = 990. An integer 500 / 990 would be 0 and leave the thumb at the
    // start, so the product 45000 is formed first and divided to give 45.
    big.init(false, 0, 0, 16, 115, 1000, 10);
    ASSERT_TRUE(big.scrollTo(500, false, false));
    EXPECT_EQ(big.thumbRect().y, 1 + 45);  // 90 * 500 / 990
    ASSERT_TRUE(big.scrollTo(990, false, false));
    EXPECT_EQ(big.thumbRect().y + big.thumbRect().h, 115 - 1);  // the end of the track

    // A long page gives a long thumb; horizontal bars swap the axes.
    TScrollState wide;
    // Thickness still comes before length for a horizontal bar, so 12 is its height and 202 its
    // width. With maxPosition 1, a single step carries the thumb over the whole free length of 50.
    wide.init(true, 10, 20, 12, 202, 4, 3);
    EXPECT_EQ(wide.thumbRect(), TRect(11, 21, 150, 10));  // 3 * 200 / 4
    ASSERT_TRUE(wide.scrollTo(1, false, false));
    EXPECT_EQ(wide.thumbRect(), TRect(11 + 50, 21, 150, 10));
}

// Totals equal to the page, below it and zero all give maxPosition 0, never a negative one. The
// press must stay unhandled so that whatever lies under the bar can still take it.
TEST(ScrollState, ContentThatFitsFillsTheTrackAndIgnoresCommandsAndMouse) {
    for (int total : {10, 4, 0}) {
        TScrollState s;
        s.init(false, 0, 0, 16, 100, total, 10);
        EXPECT_EQ(s.maxPosition(), 0);
        EXPECT_EQ(s.thumbRect(), TRect(1, 1, 14, 98));
        for (int kind = 0; kind < 8; ++kind)
            EXPECT_FALSE(s.doScrollAction(kind)) << kind;
        TGuiMouseEvent press = pressAt(8, 50);
        bool dragging = true;
        EXPECT_FALSE(s.mouseEvent(press, &dragging, 0, 0));
        EXPECT_FALSE(press.handled);
        EXPECT_EQ(s.hitTest(8, 50), scrollPartNone);
    }
}

// The cases run in order on one bar, so each expected position is the start of the next case. The
// result tells whether the position changed: a page forward at 90 returns false, as do a step
// across the orientation and the unknown kinds 8 and -1.
TEST(ScrollState, CommandsScrollOnlyAlongTheirOrientation) {
    TScrollState v = verticalBar();
    ASSERT_TRUE(v.scrollTo(20, false, false));
    struct Case {
        int kind;
        bool moves;
        int position;
    };
    const Case cases[] = {
        {scrollStepLeft, false, 20}, {scrollStepRight, false, 20}, {scrollStepDown, true, 21},
        {scrollStepUp, true, 20},    {scrollPageForward, true, 30}, {scrollPageBack, true, 20},
        {scrollToEnd, true, 90},     {scrollPageForward, false, 90}, {scrollToStart, true, 0},
        {scrollStepUp, false, 0},    {8, false, 0},                  {-1, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(v.doScrollAction(c.kind), c.moves) << c.kind;
        EXPECT_EQ(v.position(), c.position) << c.kind;
    }
    TScrollState h;
    h.init(true, 0, 0, 16, 115, 100, 10);
    EXPECT_FALSE(h.doScrollAction(scrollStepDown));
    EXPECT_TRUE(h.doScrollAction(scrollStepRight));
    EXPECT_EQ(h.position(), 1);
}

TEST(ScrollState, SetRangeAndScrollToClampAndReportChanges) {
    TScrollState s = verticalBar();
    // A position of -1 means keep the current one. Neither this call nor the next changes
    // anything, as the position is already 0, so both return false.
    EXPECT_FALSE(s.setRange(100, -1));
    EXPECT_FALSE(s.setRange(100, 0));
    EXPECT_TRUE(s.setRange(100, 30));
    EXPECT_EQ(s.position(), 30);
    // The new maxPosition is 35 - 10 = 25, so the kept position 30 is pulled back to 25 and a
    // change is reported.
    EXPECT_TRUE(s.setRange(35, -1));  // shrinking clamps the position
    EXPECT_EQ(s.maxPosition(), 25);
    EXPECT_EQ(s.position(), 25);
    EXPECT_TRUE(s.setRange(200, 1000));
    EXPECT_EQ(s.position(), 190);
    // With both flags set the number counts pages relative to the current position. Five pages
    // from 190 would end at 240, but the position is already at its maximum; two pages back give
    // 190 - 20 = 170.
    EXPECT_FALSE(s.scrollTo(5, true, true));  // beyond the end: stays
    EXPECT_TRUE(s.scrollTo(-2, true, true));
    EXPECT_EQ(s.position(), 170);
    // Multiplying this count by the page of 10 does not fit in 32 bits, so the result has to be
    // clamped to 0 without wrapping to a positive step.
    EXPECT_TRUE(s.scrollTo(-2147483647, true, true));  // no overflow on huge steps
    EXPECT_EQ(s.position(), 0);
}

// The thumb starts at row 1 + 45 = 46 and covers 23 rows, so row 68 still belongs to it and 69 is
// the first one after it. Row 115 and column 16 lie just past the bar, and column 0 hits no part
// either.
TEST(ScrollState, PartsAndTheirRectangles) {
    TScrollState s = verticalBar(0, 0);
    ASSERT_TRUE(s.scrollTo(45, false, false));  // thumb rows 46 .. 68
    struct Case {
        int x, y, part;
    };
    const Case cases[] = {{8, 10, scrollPartBefore}, {8, 46, scrollPartThumb}, {8, 68, scrollPartThumb},
                          {8, 69, scrollPartAfter},  {8, 114, scrollPartAfter}, {8, 115, scrollPartNone},
                          {16, 50, scrollPartNone},  {0, 50, scrollPartNone},   {-1, 50, scrollPartNone}};
    for (const Case& c : cases)
        EXPECT_EQ(s.hitTest(c.x, c.y), c.part) << c.x << "," << c.y;
    // The odd starting values show that getPartRect really writes its output. The unknown part 7
    // must leave the rectangle from the call before it untouched.
    TRect r(-5, -5, -5, -5);
    s.getPartRect(scrollPartBefore, r);
    EXPECT_EQ(r, TRect(1, 1, 14, 44));
    s.getPartRect(scrollPartAfter, r);
    EXPECT_EQ(r, TRect(1, 69, 14, 44));
    s.getPartRect(scrollPartThumb, r);
    EXPECT_EQ(r, s.thumbRect());
    s.getPartRect(7, r);
    EXPECT_EQ(r, s.thumbRect());  // unchanged

    TScrollState h;
    h.init(true, 0, 0, 16, 115, 100, 10);
    ASSERT_TRUE(h.scrollTo(45, false, false));
    h.getPartRect(scrollPartBefore, r);
    EXPECT_EQ(r, TRect(1, 1, 44, 14));
    h.getPartRect(scrollPartAfter, r);
    EXPECT_EQ(r, TRect(69, 1, 44, 14));
    EXPECT_EQ(h.hitTest(10, 8), scrollPartBefore);
    EXPECT_EQ(h.hitTest(90, 8), scrollPartAfter);
}

TEST(ScrollState, WheelStepsBackForAPositiveTurnAndLeavesTheRecordUnhandled) {
    TScrollState s = verticalBar();
    ASSERT_TRUE(s.scrollTo(10, false, false));
    TGuiMouseEvent wheel;
    wheel.kind = mouseWheel;
    wheel.wheel = 1;
    // The drag flag pointer may be null. The result reports the scroll, while handled stays false,
    // so a caller cannot use handled to learn whether the wheel moved the bar.
    EXPECT_TRUE(s.mouseEvent(wheel, nullptr, 0, 0));
    EXPECT_EQ(s.position(), 9);
    EXPECT_FALSE(wheel.handled);
    wheel.wheel = -1;
    EXPECT_TRUE(s.mouseEvent(wheel, nullptr, 0, 0));
    EXPECT_EQ(s.position(), 10);
}

TEST(ScrollState, TrackClickCentresTheThumbOnTheClick) {
    TScrollState s = verticalBar(0, 0);
    // Offsets dx, dy carry the record's coordinates to the bar's.
    TGuiMouseEvent press = pressAt(8 - 100, 80 - 40);
    // Starts out true to show that a press on the track clears the flag: such a click jumps once
    // and begins no drag.
    bool dragging = true;
    EXPECT_TRUE(s.mouseEvent(press, &dragging, 100, 40));
    EXPECT_TRUE(press.handled);
    EXPECT_FALSE(dragging);
    EXPECT_EQ(s.position(), 68);  // (80 - 11) / 92 * 90 = 67.5, half away from zero
    // Position 68 puts the thumb on rows 69 to 91, with the clicked row 80 in the middle.
    const TRect t = s.thumbRect();
    EXPECT_LE(t.y, 80);
    EXPECT_GE(t.y + t.h, 80);
    // Before the thumb.
    TGuiMouseEvent back = pressAt(8, 20);
    EXPECT_TRUE(s.mouseEvent(back, nullptr, 0, 0));
    EXPECT_EQ(s.position(), 9);  // (20 - 11) / 92 * 90 = 8.8
}

TEST(ScrollState, ThumbDragFollowsThePointerUntilTheButtonIsReleased) {
    TScrollState s = verticalBar(0, 0);
    TGuiMouseEvent press = pressAt(8, 10);  // on the thumb (rows 1 .. 23)
    bool dragging = false;
    // Grabbing the thumb returns false because nothing has scrolled yet, though the press is
    // handled. The grab point is kept as 10 - 1 = 9 pixels into the thumb, and later moves
    // subtract it so that the thumb does not jump under the pointer.
    EXPECT_FALSE(s.mouseEvent(press, &dragging, 0, 0));
    EXPECT_TRUE(press.handled);
    EXPECT_TRUE(dragging);
    TGuiMouseEvent move = moveTo(30, 56, true);  // x does not matter to a vertical bar
    EXPECT_TRUE(s.mouseEvent(move, &dragging, 0, 0));
    EXPECT_TRUE(move.handled);
    EXPECT_EQ(s.position(), 46);  // (56 - 9) / 92 * 90 = 45.98
    TGuiMouseEvent far = moveTo(8, 5000, true);
    EXPECT_TRUE(s.mouseEvent(far, &dragging, 0, 0));
    EXPECT_EQ(s.position(), 90);
    // The move without the button only ends the drag. Its row 10 would mean a position near the
    // start, yet the position stays at 90.
    TGuiMouseEvent release = moveTo(8, 10, false);
    EXPECT_FALSE(s.mouseEvent(release, &dragging, 0, 0));
    EXPECT_TRUE(release.handled);
    EXPECT_FALSE(dragging);
    EXPECT_EQ(s.position(), 90);
}

TEST(ScrollState, DragOnATrackNoLongerThanTheThumbMovesNothing) {
    // The owner shrinks the bar to nothing while its thumb is dragged.
    TScrollState s = verticalBar(0, 0);
    TGuiMouseEvent press = pressAt(8, 10);
    s.mouseEvent(press, nullptr, 0, 0);
    ASSERT_TRUE(s.dragging());
    ASSERT_TRUE(s.scrollTo(30, false, false));
    // init keeps the position 30. With length 0 there is no free length to turn the pointer's row
    // into a position, so the move is still consumed by the drag but must not scroll.
    s.init(false, 0, 0, 16, 0, 100, 10);
    TGuiMouseEvent move = moveTo(8, 60, true);
    EXPECT_FALSE(s.mouseEvent(move, nullptr, 0, 0));
    EXPECT_TRUE(move.handled);
    EXPECT_EQ(s.position(), 30);
}
