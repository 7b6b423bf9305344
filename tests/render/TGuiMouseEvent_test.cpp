// The mouse input record: localising to a widget rectangle, resets and forgotten widgets.
#include "render/TGuiMouseEvent.h"

#include <gtest/gtest.h>

// Checks that the record turns window coordinates, where y grows upwards, into positions inside a
// rectangle, measured from its bottom edge and from its top edge. It also checks which fields
// resetAnswers, forgetWidget and reset each clear and which they leave.
TEST(TGuiMouseEvent, LocalisedCoordinates) {
    TGuiMouseEvent e;
    e.prevX = 15;
    e.prevY = 40;
    e.x = 30;
    e.y = 70;  // the rectangle's top edge
    e.localise(TRect(10, 20, 100, 50));
    EXPECT_EQ(e.rectX, 10);
    EXPECT_EQ(e.rectHeight, 50);
    EXPECT_EQ(e.localX, 20);
    EXPECT_EQ(e.localY, 50);
    // The top-based y is the height minus the local y: 50 - 50 here, and 50 - 20 = 30 for the
    // previous position.
    EXPECT_EQ(e.topX, 20);
    EXPECT_EQ(e.topY, 0);  // top edge: 0, growing downwards
    EXPECT_EQ(e.prevLocalX, 5);
    EXPECT_EQ(e.prevLocalY, 20);
    EXPECT_EQ(e.prevTopX, 5);
    EXPECT_EQ(e.prevTopY, 30);
    e.y = 60;
    e.localise(TRect(10, 20, 100, 50));
    EXPECT_EQ(e.topY, 10);

    int px = 0, py = 0;
    e.pointIn(TRect(25, 50, 20, 30), px, py);  // another rectangle: top edge at 80
    EXPECT_EQ(px, 5);
    EXPECT_EQ(py, 20);
}

TEST(TGuiMouseEvent, ResetKeepsTheRectangleAndClearsTheAnswers) {
    // Made-up addresses with no widget behind them, which works only while the record compares the
    // pointers and does not follow them.
    auto* w = reinterpret_cast<TGuiWidget*>(0x1000);
    auto* other = reinterpret_cast<TGuiWidget*>(0x2000);
    TGuiMouseEvent e;
    e.kind = mouseLeftDown;
    e.x = e.y = 5;
    // Gives localX 4 and topY 1, so the zeros expected after reset() mean something.
    e.localise(TRect(1, 2, 3, 4));
    e.leftHeld = e.altDown = true;
    e.wheel = -1;
    e.cursor = 6;
    e.hint = TString("hint");
    e.tooltip = TString("tip");
    e.handled = true;
    e.hoverWidget = w;
    e.prevHoverWidget = other;

    // Works on a copy, as e must stay filled for the forgetWidget and reset checks.
    TGuiMouseEvent answered = e;
    answered.resetAnswers();
    EXPECT_EQ(answered.kind, mouseLeftDown);
    EXPECT_EQ(answered.x, 5);
    EXPECT_EQ(answered.cursor, 0);
    EXPECT_TRUE(answered.hint.isEmpty() && answered.tooltip.isEmpty());
    EXPECT_FALSE(answered.handled);
    EXPECT_EQ(answered.hoverWidget, w);

    e.forgetWidget(w);
    EXPECT_EQ(e.hoverWidget, nullptr);
    EXPECT_EQ(e.prevHoverWidget, other);

    e.reset();
    EXPECT_EQ(e.kind, mouseNone);
    EXPECT_EQ(e.x, 0);
    EXPECT_EQ(e.localX, 0);
    EXPECT_EQ(e.topY, 0);
    EXPECT_FALSE(e.leftHeld || e.altDown);
    EXPECT_EQ(e.wheel, 0);
    EXPECT_EQ(e.prevHoverWidget, nullptr);
    EXPECT_TRUE(e.hint.isEmpty());
    EXPECT_EQ(e.rectX, 1);  // the rectangle stays
    EXPECT_EQ(e.rectHeight, 4);
}
