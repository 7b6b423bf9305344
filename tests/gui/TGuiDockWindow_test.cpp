// The dock window base: title band zones, the floating minimum height, closing under the
// docking lock, hot tracking of the close cross and the "posSize" setting.
#include "gui/TGuiDockWindow.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/EnvWindowsFixture.h"
#include "foundation/TIniFile.h"
#include "gui/TMenuBarManager.h"

namespace {

// The smallest concrete dock window. Its minimum of 100 by 50 pixels is what the height checks
// below build on.
class DockWin : public TGuiDockWindow {
public:
    explicit DockWin(bool docked) : TGuiDockWindow(docked) {}
    void drawContent(TDrawList& list) override { drawTitleBar(list); }
    int getMinHeight() const override { return 100; }
    int getMinWidth() const override { return 50; }
};

class DockWindow : public envtest::EnvWindows {
protected:
    void SetUp() override {
        // The base fixture prepares env first, since the layouts, the size and the menu-bar
        // manager all need it.
        EnvWindows::SetUp();
        env.initLayouts();
        env.resize(800, 600, false);
        menus = std::make_unique<TMenuBarManager>(&env);
        setMenuBarManager(menus.get());
    }
    void TearDown() override {
        // The reverse of SetUp: the manager goes while env still works, then closed windows are
        // deleted, and the base takes env down last.
        menus.reset();
        env.deleteClosedWindows();
        EnvWindows::TearDown();
    }
    // The window is handed to the window manager, so tests use the returned pointer but do not
    // delete it. Windows that a test puts on the stack are not added to env.
    DockWin* floating(const TRect& r) {
        auto* w = new DockWin(false);
        w->setBounds(r, true);
        env.addWindow(w);
        return w;
    }
    static TGuiMouseEvent at(const TGuiWidget& w, int kind, int x, int y) {
        TGuiMouseEvent e;
        e.kind = kind;
        e.topX = x;
        e.topY = y;
        e.x = w.bounds().x + x;
        // Local rows count down from the top, canvas rows up from the bottom. For a window at y
        // 100 with height 150, local row 8 becomes 100 + 150 - 8 = 242.
        e.y = w.bounds().y + w.bounds().h - y;
        e.leftHeld = kind == mouseLeftDown;
        return e;
    }
    std::unique_ptr<TMenuBarManager> menus;
};

}  // namespace

TEST_F(DockWindow, TitleBandZonesGiveCursorHintAndAction) {
    DockWin* w = floating(TRect(100, 100, 200, 150));
    struct Case {
        int x, y, cursor;
        // The window is 200 wide, so the band reacts in columns 5 to 195 and rows 5 to 12. Within
        // it, columns 182 to 193 belong to the close cross and win over the move zone; column 194
        // is move again.
        const char* hint;
    } cases[] = {
        {100, 3, 0, ""},                 // above the band's zone
        {100, 4, 0, ""},
        {100, 5, 11, "Move window."},    // first row of the zone
        {100, 12, 11, "Move window."},   // last row
        {100, 13, 0, ""},
        {4, 8, 0, ""},                   // columns strictly inside 4 .. w - 4
        {5, 8, 11, "Move window."},
        {200 - 19, 8, 11, "Move window."},
        {200 - 18, 8, 6, "Close window."},  // close zone w - 18 .. w - 7
        {200 - 7, 8, 6, "Close window."},
        {200 - 6, 8, 11, "Move window."},
        {200 - 4, 8, 0, ""},
    };
    for (const Case& c : cases) {
        TGuiMouseEvent e = at(*w, mouseMove, c.x, c.y);
        w->titleBarMouse(e);
        EXPECT_EQ(e.cursor, c.cursor) << c.x << "," << c.y;
        EXPECT_EQ(e.hint.toUtf8(), std::string(c.hint)) << c.x << "," << c.y;
        // Hovering sets cursor and hint but leaves the event unhandled, unlike a press in the same
        // zone.
        EXPECT_FALSE(e.handled);
    }
    // A cursor asked for already is kept.
    TGuiMouseEvent e = at(*w, mouseMove, 100, 8);
    e.cursor = 3;
    // The point lies in the move zone, but with a cursor already set neither the cursor nor the
    // hint is touched.
    w->titleBarMouse(e);
    EXPECT_EQ(e.cursor, 3);
    EXPECT_TRUE(e.hint.isEmpty());
}

TEST_F(DockWindow, PressesCloseOrStartAMoveAndDockedWindowsIgnoreTheBand) {
    DockWin* w = floating(TRect(100, 100, 200, 150));
    // Column 190 is within the close cross, but row 3 is above the zone, so the press does
    // nothing.
    TGuiMouseEvent row3 = at(*w, mouseLeftDown, 200 - 10, 3);
    w->titleBarMouse(row3);
    EXPECT_FALSE(row3.handled);
    EXPECT_FALSE(w->closing());

    // A press in the band outside the cross does not move the window itself; it puts env into
    // dock-drag mode with this window as the one dragged.
    TGuiMouseEvent move = at(*w, mouseLeftDown, 60, 8);
    w->titleBarMouse(move);
    EXPECT_TRUE(move.handled);
    EXPECT_EQ(env.mouseMode(), mouseDockDrag);
    EXPECT_EQ(env.dragWindow(), w);

    // A record handled before does not close.
    TGuiMouseEvent taken = at(*w, mouseLeftDown, 200 - 10, 8);
    taken.handled = true;
    w->titleBarMouse(taken);
    EXPECT_FALSE(w->closing());

    // Same point as the event before, now unhandled, so the handled flag alone makes the
    // difference. This press comes last for this window because closing stays set.
    TGuiMouseEvent close = at(*w, mouseLeftDown, 200 - 10, 8);
    w->titleBarMouse(close);
    EXPECT_TRUE(close.handled);
    EXPECT_TRUE(w->closing());

    // The same point that closed the floating window: a docked one leaves even the cursor alone.
    DockWin docked(true);
    docked.setBounds(TRect(0, 0, 200, 150), true);
    TGuiMouseEvent e = at(docked, mouseLeftDown, 200 - 10, 8);
    docked.titleBarMouse(e);
    EXPECT_FALSE(e.handled);
    EXPECT_EQ(e.cursor, 0);
    EXPECT_FALSE(docked.closing());
}

TEST_F(DockWindow, CloseCrossHotOnlyWithHotTrackingAndRedrawsOnlyOnChange) {
    DockWin* w = floating(TRect(100, 100, 200, 150));
    bool rendererAllows = false;
    // The current links are copied and one is replaced, so the rest stay as they were.
    TMenuLinks links = menus->links();
    // The flag is captured by reference, so the test can switch hot tracking on later without
    // setting the links again.
    links.allowHotTracking = [&] { return rendererAllows; };
    menus->setLinks(links);
    // Clears any redraw left from creating the window, so the checks below see only what the mouse
    // causes.
    w->clearPending();
    TGuiMouseEvent on = at(*w, mouseMove, 200 - 10, 8);
    w->titleBarMouse(on);
    EXPECT_FALSE(w->closeHot());
    EXPECT_FALSE(w->redrawPending());

    rendererAllows = true;
    // The event is used again and still carries the cursor from the first pass. The cross becomes
    // hot all the same, so that state does not depend on the cursor being free.
    w->titleBarMouse(on);
    EXPECT_TRUE(w->closeHot());
    EXPECT_TRUE(w->redrawPending());
    w->clearPending();
    w->titleBarMouse(on);
    EXPECT_FALSE(w->redrawPending());
    // Column 50 is still in the band but off the cross, which is enough to cool it down and ask
    // for one more redraw.
    TGuiMouseEvent off = at(*w, mouseMove, 50, 8);
    w->titleBarMouse(off);
    EXPECT_FALSE(w->closeHot());
    EXPECT_TRUE(w->redrawPending());
}

TEST_F(DockWindow, FloatingMinimumHeightAddsTheTitleBand) {
    DockWin* w = floating(TRect(100, 100, 200, 150));
    w->setBounds(TRect(100, 100, 200, 10), false);
    // The content minimum of 100 plus 16 for the title band. The docked window below, asked for
    // the same height of 10, stops at 100 because it has no band to add.
    EXPECT_EQ(w->bounds().h, 116);
    EXPECT_EQ(w->floatRect().h, 116);  // a floating window's changes are its float rectangle
    DockWin docked(true);
    docked.setBounds(TRect(0, 0, 200, 10), true);
    EXPECT_EQ(docked.bounds().h, 100);
    EXPECT_EQ(docked.getLayer(), layerDocked);
    EXPECT_EQ(w->getLayer(), layerFloating);
}

TEST_F(DockWindow, CloseWindowRespectsTheDockingLock) {
    // On the heap, since the window manager receives it below, unlike the stack windows of other
    // tests.
    auto* dockedWin = new DockWin(true);
    DockWin& docked = *dockedWin;
    docked.setBounds(TRect(0, 0, 200, 150), true);
    // Differs from the docked bounds, so the end of the test can tell that undocking took this
    // rectangle.
    docked.setFloatRect(TRect(50, 60, 300, 200));
    env.addWindow(dockedWin);
    env.setLockDocking(true);
    // Under the lock the call changes nothing: the window stays docked and open.
    docked.closeWindow();
    EXPECT_TRUE(docked.docked());
    EXPECT_FALSE(docked.closing());

    // The lock concerns docked windows only; a floating one closes while it is on.
    DockWin* floatingWin = floating(TRect(100, 100, 200, 150));
    floatingWin->closeWindow();
    EXPECT_TRUE(floatingWin->closing());

    env.setLockDocking(false);
    // Without the lock the window first leaves the dock, taking its float rectangle as bounds, and
    // is then marked as closing. It is only marked, so reading it afterwards still works.
    docked.closeWindow();
    EXPECT_FALSE(docked.docked());
    EXPECT_EQ(docked.bounds(), TRect(50, 60, 300, 200));
    EXPECT_TRUE(docked.closing());
}

TEST_F(DockWindow, EnterDockKeepsTheFloatingRectangle) {
    DockWin* w = floating(TRect(120, 130, 220, 160));
    // Docking must not lose the place where the window floated, since closing or undocking goes
    // back to it.
    w->enterDock();
    EXPECT_TRUE(w->docked());
    EXPECT_EQ(w->floatRect(), TRect(120, 130, 220, 160));
    // Docked changes leave the float rectangle alone.
    w->setBounds(TRect(0, 0, 300, 300), false);
    EXPECT_EQ(w->floatRect(), TRect(120, 130, 220, 160));
}

TEST_F(DockWindow, PosSizeRoundTripsAndAMissingKeyKeepsTheRectangle) {
    DockWin a(true);
    a.setFloatRect(TRect(11, 22, 333, 244));
    TIniFile ini;
    TIniKeyGroup& group = *ini.getKeyGroup(TString("winCfg3"));
    a.posSizeIO(group.store, false);
    TString text;
    // The first argument selects reading here too; the text shows the order x, y, width, height.
    group.store.ioString(true, TString("posSize"), text, TString());
    EXPECT_EQ(text.toUtf8(), "11 22 333 244");

    DockWin b(true);
    b.posSizeIO(group.store, true);
    EXPECT_EQ(b.floatRect(), TRect(11, 22, 333, 244));

    TIniKeyGroup& empty = *ini.getKeyGroup(TString("winCfg4"));
    // Unlike the rectangle read before, so the check shows that the current value stays, not one
    // left from the earlier group.
    b.setFloatRect(TRect(1, 2, 300, 400));
    b.posSizeIO(empty.store, true);
    EXPECT_EQ(b.floatRect(), TRect(1, 2, 300, 400));
}
