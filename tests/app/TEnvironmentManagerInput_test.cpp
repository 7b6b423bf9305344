// The window manager's input dispatch, driven by synthetic mouse runs and keys: captures,
// divider drags, moving and docking, resizing, drag operations and the key chain.
#include <gtest/gtest.h>

#include "EnvWindowsFixture.h"
#include "FakeAction.h"

using envtest::EnvWindows;
using envtest::FakeWindow;

namespace {

class Input : public EnvWindows {
protected:
    void SetUp() override {
        EnvWindows::SetUp();
        env.initLayouts();
        env.resize(1000, 700, false);
    }
    std::vector<std::string> mouseCalls() {
        std::vector<std::string> out;
        for (const std::string& s : take())
            if (s.find(":mouse") != std::string::npos)
                out.push_back(s);
        return out;
    }
};

// Records how it ended.
struct Op : TDragOp {
    std::vector<std::string>& journal;
    Op(std::vector<std::string>& j, TGuiWidget* source) : TDragOp(dragWorkPart, source), journal(j) {}
    ~Op() override { journal.push_back("op:deleted"); }
    void onCancel(TGuiWidget*) override { journal.push_back("op:cancel"); }
    void onDrop(TGuiWidget*) override { journal.push_back("op:drop"); }
};

}  // namespace

TEST_F(Input, ACaptureEndsOnItsOwnButtonsRelease) {
    FakeWindow* w = add("w", layerFloating, TRect(400, 300, 100, 100));
    take();
    send(mouse(mouseLeftDown, 410, 390, true));
    EXPECT_EQ(env.mouseMode(), mouseCapture);
    EXPECT_EQ(env.releaseCode(), mouseLeftUp);
    // Outside the window, a right press and release of another button: still captured.
    send(mouse(mouseMove, 100, 100, true));
    send(mouse(mouseRightDown, 100, 100, true, true));
    send(mouse(mouseRightUp, 100, 100, true));
    EXPECT_EQ(env.mouseMode(), mouseCapture);
    send(mouse(mouseLeftUp, 100, 100));
    EXPECT_EQ(env.mouseMode(), mouseIdle);
    EXPECT_EQ(env.captureWindow(), nullptr);
    // Localised to the window, top-left origin: (410, 390) is 10 right of its left edge and
    // 10 below its top.
    EXPECT_EQ(mouseCalls(), (std::vector<std::string>{"w:mouse1@10,10", "w:mouse7@-300,300", "w:mouse3@-300,300",
                                                      "w:mouse4@-300,300", "w:mouse2@-300,300"}));
    // A capture whose button went up unseen ends at the next event.
    send(mouse(mouseMiddleDown, 410, 390, false));
    EXPECT_EQ(env.mouseMode(), mouseCapture);
    send(mouse(mouseMove, 420, 390));
    EXPECT_EQ(env.mouseMode(), mouseIdle);
    (void)w;
}

TEST_F(Input, ARightPressOpensTheContextMenuWhenTheWindowDoesNotHandleIt) {
    FakeWindow* w = add("w", layerFloating, TRect(400, 300, 100, 100));
    w->rightButton = false;
    take();
    // No menu: the press goes on to the window and captures.
    send(mouse(mouseRightDown, 410, 310, false, true));
    EXPECT_EQ(env.mouseMode(), mouseCapture);
    EXPECT_EQ(mouseCalls(), std::vector<std::string>{"w:mouse3@10,90"});
}

TEST_F(Input, HoverChangesReachBothWindowsAndOverNothingNoModeRuns) {
    TEnvironmentManager bare;  // no layout: nothing but the one window
    setEnvironmentManager(&bare);
    TEnvDialogLinks links;
    links.canvas = &canvas;
    bare.setDialogLinks(links);
    bare.resize(800, 600, false);
    auto* a = new FakeWindow(journal, "a", layerFloating);
    a->setBounds(TRect(0, 0, 100, 100), true);
    bare.addWindow(a);
    take();
    TGuiMouseEvent e = mouse(mouseMove, 50, 50);
    bare.processInput(e);
    EXPECT_EQ(e.hoverWidget, a);
    TGuiMouseEvent f = mouse(mouseLeftDown, 500, 500, true);
    f.hoverWidget = e.hoverWidget;
    bare.processInput(f);
    EXPECT_EQ(f.hoverWidget, nullptr);
    EXPECT_EQ(bare.mouseMode(), mouseIdle);
    EXPECT_EQ(take(), (std::vector<std::string>{"a:enter", "a:mouse7@50,50", "a:leave"}));
    EXPECT_EQ(bare.lastMouseX(), 50) << "over no window the last position stays";
    setEnvironmentManager(&env);
}

TEST_F(Input, DraggingALayoutDivider) {
    // With a frame method that keeps what was drawn, the moved windows must be drawn again.
    TEnvWindowLinks links = env.windowLinks();
    links.frameRenderMethod = [] { return int(frameMethodFBO); };
    env.setWindowLinks(links);
    TDrawList list;
    env.drawWindows(list);
    // The column's divider lies at x 273..277.
    TGuiMouseEvent over = send(mouse(mouseMove, 275, 300));
    EXPECT_EQ(over.cursor, 2);
    EXPECT_EQ(over.hint.toUtf8(), "Resize views.");
    send(mouse(mouseLeftDown, 275, 300, true));
    EXPECT_EQ(env.mouseMode(), mouseDividerDrag);
    for (TGuiWidget* w : env.windows())
        ASSERT_FALSE(w->redrawPending());
    send(mouse(mouseMove, 400, 300, true));
    EXPECT_EQ(env.windows().at(0)->bounds(), TRect(0, 450, 400, 250));
    for (TGuiWidget* w : env.windows())
        EXPECT_TRUE(w->redrawPending()) << "every window is drawn again after the divider moved";
    EXPECT_EQ(env.editAreaRect(), TRect(400, 0, 600, 700));
    send(mouse(mouseLeftUp, 400, 300));
    EXPECT_EQ(env.mouseMode(), mouseIdle);
    TIniFile ini;
    env.configIO(ini, false);
    EXPECT_EQ(env.mainLayoutText().toUtf8(), "[ver 400 [hor 250 [colBin] [partBin]] [editArea]]");
}

TEST_F(Input, DockingStartsPastTheDeadZone) {
    // A docked bin whose title bar starts a dock drag.
    TGuiWidget* colBin = env.windows().at(0);
    auto* bin = dynamic_cast<TGuiPlaceholder*>(colBin);
    ASSERT_NE(bin, nullptr);
    colBin->setDocked(true);
    colBin->setFloatRect(TRect(0, 0, 200, 150));
    TGuiMouseEvent press = mouse(mouseLeftDown, 100, 690, true, false, true);
    env.beginDockDrag(press, colBin);
    EXPECT_TRUE(press.handled);
    EXPECT_EQ(env.mouseMode(), mouseDockDrag);
    // Within 10 pixels nothing moves, 11 pixels away it starts.
    send(mouse(mouseMove, 110, 680, true, false, true));
    EXPECT_EQ(colBin->bounds(), TRect(0, 450, 275, 250));
    // With Control near the canvas's right edge: the outermost pane sharing that edge takes it.
    send(mouse(mouseMove, 990, 350, true, false, true));
    EXPECT_NE(env.mainLayout()->findByView(colBin), nullptr);
    TIniFile ini;
    env.configIO(ini, false);
    EXPECT_EQ(env.mainLayoutText().toUtf8(), "[ver -100 [ver 275 [partBin] [editArea]] [colBin]]");
    EXPECT_EQ(colBin->bounds(), TRect(900, 0, 100, 700));
    send(mouse(mouseLeftUp, 990, 350));
    EXPECT_EQ(env.mouseMode(), mouseIdle);

    // Without Control a docked window comes out and floats where the mouse takes it.
    TGuiMouseEvent again = mouse(mouseLeftDown, 950, 690, true);
    env.beginDockDrag(again, colBin);
    send(mouse(mouseMove, 500, 400, true));
    EXPECT_FALSE(colBin->docked());
    EXPECT_EQ(env.mainLayout()->findByView(colBin), nullptr);
    EXPECT_EQ(colBin->bounds().h, 150) << "back at its floating size";
    send(mouse(mouseLeftUp, 500, 400));

    // With docking locked a docked window does not move.
    env.setLockDocking(true);
    TGuiWidget* partBin = env.windows().at(0) == colBin ? env.windows().at(1) : env.windows().at(0);
    partBin->setDocked(true);
    TGuiMouseEvent locked = mouse(mouseLeftDown, 10, 10, true);
    env.beginDockDrag(locked, partBin);
    EXPECT_FALSE(locked.handled);
    EXPECT_EQ(env.mouseMode(), mouseIdle);
}

TEST_F(Input, ACornerResizeKeepsTheOppositeCorner) {
    FakeWindow* w = add("w", layerFloating, TRect(400, 300, 200, 100));
    w->minW = 50;
    w->minH = 40;
    w->onMouse = [this, w](TGuiMouseEvent& e) { env.beginWindowResize(e, w); };
    // Bottom-left corner: up-right diagonal cursor, the top-right corner (600, 400) stays.
    TGuiMouseEvent grab = send(mouse(mouseLeftDown, 402, 302, true));
    EXPECT_EQ(grab.cursor, 5);
    EXPECT_EQ(grab.hint.toUtf8(), "Resize window.");
    EXPECT_EQ(env.mouseMode(), mouseResize);
    send(mouse(mouseMove, 350, 250, true));
    EXPECT_EQ(w->bounds(), TRect(350, 250, 250, 150));
    // Past the opposite corner the minimum size holds the fixed corner.
    send(mouse(mouseMove, 590, 390, true));
    EXPECT_EQ(w->bounds(), TRect(550, 360, 50, 40));
    send(mouse(mouseLeftUp, 590, 390));
    EXPECT_EQ(env.mouseMode(), mouseIdle);
    // Edges: left or right 2, top or bottom 3, top-left corner 4.
    TGuiMouseEvent e1 = mouse(mouseMove, 551, 380);
    env.beginWindowResize(e1, w);
    EXPECT_EQ(e1.cursor, 2);
    TGuiMouseEvent e2 = mouse(mouseMove, 575, 399);
    env.beginWindowResize(e2, w);
    EXPECT_EQ(e2.cursor, 3);
    TGuiMouseEvent e3 = mouse(mouseMove, 551, 399);
    env.beginWindowResize(e3, w);
    EXPECT_EQ(e3.cursor, 4);
}

TEST_F(Input, DragOperationsEndInExactlyOneHook) {
    FakeWindow* source = add("src", layerFloating, TRect(100, 100, 100, 100));
    FakeWindow* target = add("dst", layerFloating, TRect(400, 100, 100, 100));
    target->acceptsDrop = true;
    env.beginDragOp(std::make_unique<Op>(journal, source));
    EXPECT_EQ(env.mouseMode(), mouseDragOp);
    EXPECT_EQ(env.captureWindow(), source);
    take();
    // The left release is swallowed (kind 0) before the drop.
    send(mouse(mouseLeftUp, 450, 150));
    EXPECT_EQ(take(), (std::vector<std::string>{"dst:enter", "dst:dropObject", "op:drop", "op:deleted"}));
    EXPECT_EQ(env.mouseMode(), mouseIdle);
    // Refused: cancelled.
    target->acceptsDrop = false;
    env.beginDragOp(std::make_unique<Op>(journal, source));
    send(mouse(mouseMove, 460, 150));
    EXPECT_EQ(take(), (std::vector<std::string>{"dst:mouse7@60,50", "dst:dropObject", "op:cancel", "op:deleted"}));
    EXPECT_EQ(env.mouseMode(), mouseIdle);
    // Cancelled from outside.
    env.beginDragOp(std::make_unique<Op>(journal, source));
    env.cancelDragOp();
    EXPECT_EQ(take(), (std::vector<std::string>{"op:cancel", "op:deleted"}));
    // setTarget moves the capture only to a widget.
    auto op = std::make_unique<Op>(journal, source);
    TDragOp* raw = op.get();
    env.beginDragOp(std::move(op));
    raw->setTarget(nullptr);
    EXPECT_EQ(raw->target(), nullptr);
    EXPECT_EQ(env.captureWindow(), source);
    raw->setTarget(target);
    EXPECT_EQ(env.captureWindow(), target);
}

TEST_F(Input, KeysGoToTheWindowUnderTheMouseThenTheGlobalChain) {
    FakeWindow* w = add("w", layerFloating, TRect(400, 300, 100, 100));
    std::vector<std::string> chain;
    env.setGlobalKeyChain([&chain](TGuiInputEvent& key) {
        chain.push_back("first");
        if (key.keyChar == 'a')
            return true;
        chain.push_back("second");
        return false;
    });
    take();
    TGuiInputEvent key;
    key.kind = TGuiInputEvent::keyInput;
    key.keyChar = 'a';
    key.x = 450;
    key.y = 700 - 350;  // top-down
    env.handleKey(key);
    EXPECT_TRUE(key.handled);
    EXPECT_EQ(take(), std::vector<std::string>{"w:key"});
    EXPECT_EQ(chain, std::vector<std::string>{"first"});
    // The window takes it: the chain never sees it.
    w->takesKeys = true;
    chain.clear();
    TGuiInputEvent b = key;
    b.handled = false;
    env.handleKey(b);
    EXPECT_TRUE(chain.empty());
    // No key while a dialog runs.
    env.runModal([&] {
        TGuiInputEvent c = key;
        c.handled = false;
        env.handleKey(c);
        EXPECT_FALSE(c.handled);
    });
    EXPECT_TRUE(chain.empty());
    EXPECT_EQ(take(), std::vector<std::string>{"w:key"});
}

TEST_F(Input, WithoutAnInstalledChainKeysReachTheRegistrysGroups) {
    TEnvironmentManager fresh;
    setEnvironmentManager(&fresh);
    TEnvDialogLinks links;
    links.canvas = &canvas;
    fresh.setDialogLinks(links);
    fresh.resize(800, 600, false);
    std::vector<std::string> runs;
    {
        acttest::KindGroup group(fresh.actionRegistry(), 0);
        acttest::FakeAction& action = acttest::add(group, "envMan_test", 10099);
        action.runs = &runs;
        action.setHotKey(0);  // "A" without modifiers
        fresh.actionRegistry().setGlobalChainGroup(gksEnvironment, &group);
        TGuiInputEvent key;
        key.kind = TGuiInputEvent::keyInput;
        key.keyChar = 'a';
        key.keyCharUpper = 'A';
        fresh.handleKey(key);
        EXPECT_TRUE(key.handled);
    }
    EXPECT_EQ(runs, std::vector<std::string>{"envMan_test"});
    setEnvironmentManager(&env);
}
