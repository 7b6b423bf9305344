// Mouse events of the canvas turned into GUI records: kinds, wheel steps and coalesced moves.
#include "render/canvas/TCanvasMouse.h"
#include "render/canvas/TGLCanvas.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Stands in for the GUI: it keeps a copy of each record it is given and counts the status updates,
// so a test can tell a delivered event from one that is still queued.
class RecordingSink : public TCanvasInputSink {
public:
    std::vector<TGuiMouseEvent> delivered;
    int statusUpdates = 0;
    TGuiWidget* hover = nullptr;
    TGuiWidget* prevHover = nullptr;
    void processInput(TGuiMouseEvent& s) override {
        // The record arrives by reference, so the hover pointers set here also end up in the
        // caller's own record; they go in before the copy so that the stored one holds them too.
        s.hoverWidget = hover;
        s.prevHoverWidget = prevHover;
        delivered.push_back(s);
    }
    void statusUpdate(const TGuiMouseEvent&) override { ++statusUpdates; }
};

TCanvasMouseEvent at(int x, int y) {
    TCanvasMouseEvent e;
    e.x = x;
    e.y = y;
    return e;
}

}  // namespace

TEST(TCanvasMouse, EventKinds) {
    struct Case {
        const char* name;
        TCanvasMouseEvent event;
        int kind;
        int wheel;
    };
    std::vector<Case> cases;
    auto add = [&](const char* name, auto change, int kind, int wheel = 0) {
        TCanvasMouseEvent e = at(10, 10);
        change(e);
        cases.push_back({name, e, kind, wheel});
    };
    add("double click wins over press", [](TCanvasMouseEvent& e) { e.leftDClick = e.leftPressed = true; }, 9);
    add("left press", [](TCanvasMouseEvent& e) { e.leftPressed = e.leftDown = true; }, 1);
    add("right press", [](TCanvasMouseEvent& e) { e.rightPressed = true; }, 3);
    add("middle press", [](TCanvasMouseEvent& e) { e.middlePressed = true; }, 5);
    add("left release", [](TCanvasMouseEvent& e) { e.leftReleased = true; }, 2);
    add("right release", [](TCanvasMouseEvent& e) { e.rightReleased = true; }, 4);
    add("middle release", [](TCanvasMouseEvent& e) { e.middleReleased = true; }, 6);
    // A rotation of -360 at 120 per step is three steps down, yet the record holds -1: the wheel
    // field gives the direction, not the distance.
    add("wheel down", [](TCanvasMouseEvent& e) { e.wheelRotation = -360, e.wheelDelta = 120; }, 8, -1);
    add("wheel up a little", [](TCanvasMouseEvent& e) { e.wheelRotation = 130, e.wheelDelta = 120; }, 8, 1);
    // 40 of 120 is less than one step, so no event comes out and the sink is not called.
    add("smooth-scroll fraction", [](TCanvasMouseEvent& e) { e.wheelRotation = 40, e.wheelDelta = 120; }, 0);
    // A zero delta cannot be divided by; it has to count as no wheel movement.
    add("no delta", [](TCanvasMouseEvent& e) { e.wheelRotation = 120, e.wheelDelta = 0; }, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCanvasMouse m;
        RecordingSink sink;
        // Events count y from the top and records from the bottom: with a height of 100, y 10
        // becomes 100 - 10 = 90.
        m.setPosition(10, 90);  // the same place: only buttons and the wheel make an event
        EXPECT_EQ(m.handle(c.event, 100, sink), c.kind);
        EXPECT_EQ(m.current().wheel, c.wheel);
        EXPECT_EQ(sink.delivered.size(), c.kind == 0 ? 0u : 1u);
        EXPECT_EQ(m.current().y, 90);  // bottom-up
    }
}

TEST(TCanvasMouse, MovesAreCoalescedUntilTheTick) {
    TCanvasMouse m;
    RecordingSink sink;
    m.setPosition(5, 95);
    TCanvasMouseEvent a = at(10, 10);
    // Shift is set on the first move and the middle button on the second; the merged record has to
    // show both.
    a.shift = true;
    TCanvasMouseEvent b = at(20, 30);
    b.middleDown = true;
    EXPECT_EQ(m.handle(a, 100, sink), 7);
    EXPECT_EQ(m.handle(b, 100, sink), 7);
    // The return value 7 names the kind of event; it does not mean that the sink has received it.
    EXPECT_TRUE(sink.delivered.empty());
    ASSERT_TRUE(m.deliverQueued(sink));
    ASSERT_EQ(sink.delivered.size(), 1u);
    const TGuiMouseEvent& s = sink.delivered[0];
    EXPECT_EQ(s.kind, 7);
    EXPECT_EQ(s.prevX, 5);  // from before the first move
    EXPECT_EQ(s.prevY, 95);
    EXPECT_EQ(s.x, 20);
    EXPECT_EQ(s.y, 70);
    EXPECT_TRUE(s.shiftDown);
    EXPECT_TRUE(s.middleHeld);
    EXPECT_FALSE(m.deliverQueued(sink));
    EXPECT_EQ(sink.statusUpdates, 1);

    // A press before the tick drops the move and carries the newest position.
    m.handle(at(40, 40), 100, sink);
    TCanvasMouseEvent press = at(41, 41);
    press.leftPressed = press.leftDown = true;
    m.handle(press, 100, sink);
    EXPECT_FALSE(m.moveQueued());
    EXPECT_EQ(sink.delivered.back().kind, 1);
    EXPECT_EQ(sink.delivered.back().x, 41);
    EXPECT_FALSE(m.deliverQueued(sink));

    // Input stopping drops the move and the buttons.
    m.handle(at(50, 50), 100, sink);
    m.dropInput();
    EXPECT_FALSE(m.moveQueued());
    EXPECT_FALSE(m.current().leftHeld);
}

TEST(TCanvasMouse, ForgottenWidgetsLeaveBothRecords) {
    TCanvasMouse m;
    RecordingSink sink;
    // These made-up addresses are just identities to compare; the test never dereferences them, so
    // no real widgets are needed.
    auto* w = reinterpret_cast<TGuiWidget*>(0x1000);
    auto* other = reinterpret_cast<TGuiWidget*>(0x2000);
    sink.hover = w;
    sink.prevHover = other;
    TCanvasMouseEvent press = at(10, 10);
    press.leftPressed = true;
    m.handle(press, 100, sink);
    m.handle(at(12, 12), 100, sink);  // the queued move copies the references
    ASSERT_TRUE(m.moveQueued());
    // Just the pointers equal to w are cleared, in the queued move as well, which would otherwise
    // carry a stale pointer to the sink at the next delivery.
    m.forgetWidget(w);
    EXPECT_EQ(m.current().hoverWidget, nullptr);
    EXPECT_EQ(m.current().prevHoverWidget, other);
    EXPECT_EQ(m.queued().hoverWidget, nullptr);
    EXPECT_EQ(m.queued().prevHoverWidget, other);
}

TEST(TGLCanvasBackend, X11UnlessTheUserChoseOne) {
    const char* before = std::getenv("GDK_BACKEND");
    // Copied before the first change, since setenv and unsetenv may invalidate the text getenv
    // returned; afterwards the old pointer is only tested for null.
    const std::string saved = before ? before : "";
    unsetenv("GDK_BACKEND");
    TGLCanvas::preferX11Backend();
    EXPECT_STREQ(std::getenv("GDK_BACKEND"), "x11");
    // The overwrite flag must be 1, because the call above has already left "x11" in the variable.
    setenv("GDK_BACKEND", "wayland", 1);
    TGLCanvas::preferX11Backend();
    EXPECT_STREQ(std::getenv("GDK_BACKEND"), "wayland");
    if (before)
        setenv("GDK_BACKEND", saved.c_str(), 1);
    else
        unsetenv("GDK_BACKEND");
}
