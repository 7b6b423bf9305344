// The widget base: clamping into the screen, anchored placement, the redraw protocol, layers
// and draw order through the draw list, the context lock's hold count and the pointer list.
#include "app/TGuiWidget.h"

#include <gtest/gtest.h>

#include "EnvWindowsFixture.h"
#include "app/TGuiWidgetList.h"
#include "render/TGLContextLock.h"

using envtest::EnvWindows;
using envtest::FakeWindow;

namespace {

class GuiWidget : public EnvWindows {
protected:
    void SetUp() override {
        EnvWindows::SetUp();
        env.initLayouts();  // sets the screen size through resize below
        env.resize(800, 600, false);
    }
};

}  // namespace

TEST_F(GuiWidget, ConstrainBoundsKeepsWindowsOnTheScreen) {
    struct Case {
        const char* what;
        TRect in;
        int minW, minH;
        TRect out;
    };
    const Case cases[] = {
        {"inside stays", {10, 20, 100, 50}, 0, 0, {10, 20, 100, 50}},
        {"past the right edge comes back", {750, 20, 100, 50}, 0, 0, {700, 20, 100, 50}},
        {"left of the screen", {-30, 20, 100, 50}, 0, 0, {0, 20, 100, 50}},
        {"wider than the screen lands at x 0", {300, 20, 900, 50}, 0, 0, {0, 20, 900, 50}},
        {"taller than the screen keeps its top edge visible", {10, 40, 100, 700}, 0, 0, {10, -100, 100, 700}},
        {"below the screen", {10, -40, 100, 50}, 0, 0, {10, 0, 100, 50}},
        {"above the screen", {10, 580, 100, 50}, 0, 0, {10, 550, 100, 50}},
        {"grows to its minimum first", {790, 10, 5, 5}, 60, 30, {740, 10, 60, 30}},
    };
    std::vector<std::string> journal;
    for (const Case& c : cases) {
        FakeWindow w(journal, "w");
        w.minW = c.minW;
        w.minH = c.minH;
        TRect r = c.in;
        w.constrainBounds(r);
        EXPECT_EQ(r, c.out) << c.what;
    }
}

TEST_F(GuiWidget, SetPosAnchorsAtTheBottomOrTheTopEdge) {
    FakeWindow* w = add("w", layerFloating, TRect(0, 0, 120, 100));
    EXPECT_TRUE(w->setPos(10, 300, true, true));
    EXPECT_EQ(w->bounds(), TRect(10, 200, 120, 100));
    EXPECT_TRUE(w->setPos(10, 300, false, true));
    EXPECT_EQ(w->bounds(), TRect(10, 300, 120, 100));
    // The last mouse position places a new window.
    send(mouse(mouseMove, 40, 70));
    EXPECT_TRUE(w->moveToMouse(true, true));
    EXPECT_EQ(w->bounds(), TRect(40, 0, 120, 100)) << "the top at y 70 puts the bottom below 0: clamped";
}

TEST_F(GuiWidget, UnchangedBoundsAnswerFalseAndCallNothing) {
    FakeWindow* w = add("w", layerFloating, TRect(10, 10, 100, 100));
    env.drawWindows(*std::make_unique<TDrawList>());  // drawn: nothing pending
    take();
    const int refreshes = canvas.refreshes;
    // Clamped back onto the rectangle it has.
    EXPECT_FALSE(w->setBounds(TRect(10, 10, 100, 100), false));
    w->minW = 100;
    EXPECT_FALSE(w->setBounds(TRect(10, 10, 20, 100), false));
    EXPECT_TRUE(take().empty());
    EXPECT_FALSE(w->redrawPending());
    EXPECT_EQ(canvas.refreshes, refreshes);
    // A deferred change invalidates and tells the widget; an immediate one only stores.
    EXPECT_TRUE(w->setBounds(TRect(20, 10, 100, 100), false));
    EXPECT_EQ(take(), std::vector<std::string>{"w:boundsChanged"});
    EXPECT_TRUE(w->redrawPending());
    EXPECT_TRUE(w->posChanged());
    EXPECT_FALSE(w->sizeChanged());
    EXPECT_GT(canvas.refreshes, refreshes);
    EXPECT_TRUE(w->setBounds(TRect(20, 10, 110, 100), true));
    EXPECT_TRUE(take().empty());
}

TEST_F(GuiWidget, InvalidateReachesTheManagerOnlyWhenNeeded) {
    FakeWindow* w = add("w", layerFloating, TRect(10, 10, 100, 100));
    TDrawList list;
    env.drawWindows(list);
    EXPECT_FALSE(w->redrawPending());
    int refreshes = canvas.refreshes;
    w->invalidate();
    EXPECT_TRUE(w->redrawPending());
    EXPECT_EQ(canvas.refreshes, refreshes + 1);
    w->invalidate();  // already pending
    EXPECT_EQ(canvas.refreshes, refreshes + 1);
    w->close();
    refreshes = canvas.refreshes;
    w->invalidate();  // closing
    EXPECT_EQ(canvas.refreshes, refreshes);
    EXPECT_TRUE(env.closedWindows().contains(w));
}

TEST_F(GuiWidget, LayersOrderTheListAndTheDrawing) {
    // Added out of order; a later window of a layer lies above the earlier ones of that layer.
    add("menu", layerMenu, TRect(0, 0, 50, 50));
    add("float1", layerFloating, TRect(0, 0, 50, 50));
    add("edit", layerEditWindow, TRect(0, 0, 50, 50));
    add("float2", layerFloating, TRect(0, 0, 50, 50));
    add("dock", layerDocked, TRect(0, 0, 50, 50));
    std::vector<int> layers;
    for (TGuiWidget* w : env.windows())
        if (dynamic_cast<FakeWindow*>(w))
            layers.push_back(w->getLayer());
    EXPECT_EQ(layers, (std::vector<int>{0, 2, 50, 50, 100}));
    take();
    TDrawList list;
    env.drawWindows(list);
    std::vector<std::string> drawn;
    for (const std::string& s : take())
        drawn.push_back(s);
    EXPECT_EQ(drawn, (std::vector<std::string>{"dock:draw", "edit:draw", "float1:draw", "float2:draw", "menu:draw"}));
    // Each window records its viewport, its clear and its content; nothing else draws.
    int viewports = 0;
    for (const TDrawCommand& c : list.commands())
        viewports += c.op == TDrawOp::viewport;
    EXPECT_EQ(viewports, int(env.windows().count()));
    // The topmost window under a point wins; bringing one to the front stays within its layer.
    EXPECT_EQ(env.windowAt(10, 10, false)->getLayer(), layerMenu);
    TGuiWidget* float1 = env.windows().at(env.windows().count() - 3);
    env.bringToFront(float1);
    EXPECT_EQ(env.windows().at(env.windows().count() - 2), float1);
}

TEST_F(GuiWidget, KeptFramesDrawOnlyPendingWindows) {
    TEnvWindowLinks links;
    links.frameRenderMethod = [] { return int(frameMethodReUseFront); };
    env.setWindowLinks(links);
    FakeWindow* low = add("low", layerFloating, TRect(0, 0, 100, 100));
    FakeWindow* high = add("high", layerFloating, TRect(50, 50, 100, 100));
    add("apart", layerFloating, TRect(400, 400, 50, 50));
    TDrawList list;
    env.drawWindows(list);
    take();
    // A change of the lower window redraws the overlapping one above it, not the one apart.
    low->invalidate();
    EXPECT_TRUE(high->redrawPending());
    list.reset();
    env.drawWindows(list);
    EXPECT_EQ(take(), (std::vector<std::string>{"low:draw", "high:draw"}));
    int copies = 0;
    for (const TDrawCommand& c : list.commands())
        copies += c.op == TDrawOp::copyFront;
    EXPECT_GT(copies, 0) << "the unchanged windows are copied from the front buffer";
}

namespace {

// A window that records a line in its content, in its own colour, with or without a viewport.
class FramedWindow : public TGuiWindow {
public:
    bool ownViewport = true;
    void drawContent(TDrawList& list) override { list.addRect(TRect(0, 0, 4, 4), TDrawColor{1, 2, 3, 255}); }
    TDrawColor clearColor() const override { return TDrawColor{9, 8, 7, 255}; }
    bool usesWindowViewport() const override { return ownViewport; }
};

std::vector<TDrawOp> opsOf(const TDrawList& list) {
    std::vector<TDrawOp> ops;
    for (const TDrawCommand& c : list.commands())
        ops.push_back(c.op);
    return ops;
}

}  // namespace

TEST_F(GuiWidget, RenderingFixesViewportScissorClearAndContentOrder) {
    FramedWindow w;
    w.setBounds(TRect(100, 50, 40, 30), true);
    w.setWaitsForBackground(true);
    TDrawList list;
    EXPECT_TRUE(w.renderIfPending(list));  // new windows are pending
    EXPECT_FALSE(w.waitsForBackground());
    EXPECT_EQ(opsOf(list), (std::vector<TDrawOp>{TDrawOp::viewport, TDrawOp::scissor, TDrawOp::clear,
                                                 TDrawOp::triangles}));
    const TDrawCommand& clear = list.commands()[2];
    EXPECT_EQ(clear.rect, TRect(100, 50, 40, 30));
    EXPECT_EQ(clear.clearColor, (TDrawColor{9, 8, 7, 255}));
    EXPECT_TRUE(clear.clearColorBuffer && clear.clearDepthBuffer);

    // Not pending: nothing is recorded.
    w.clearPending();
    list.reset();
    EXPECT_FALSE(w.renderIfPending(list));
    EXPECT_TRUE(list.commands().empty());
}

TEST_F(GuiWidget, AWindowWithoutItsOwnViewportIsStillClippedAndClearedToItsRectangle) {
    FramedWindow w;
    w.ownViewport = false;
    w.setBounds(TRect(100, 50, 40, 30), true);
    TDrawList list;
    list.setViewport(TRect(0, 0, 800, 600));
    EXPECT_TRUE(w.renderWindow(list));
    EXPECT_EQ(opsOf(list), (std::vector<TDrawOp>{TDrawOp::viewport, TDrawOp::scissor, TDrawOp::clear,
                                                 TDrawOp::triangles}));
    EXPECT_EQ(list.commands()[0].rect, TRect(0, 0, 800, 600));  // the viewport it found
    EXPECT_EQ(list.commands()[1].rect, TRect(100, 50, 40, 30));
    EXPECT_EQ(list.commands()[2].rect, TRect(100, 50, 40, 30));
    // The content lands at the window's top-left corner inside the canvas viewport (y down):
    // 600 - (50 + 30) = 520, and is clipped to the window.
    const TDrawCommand& content = list.commands()[3];
    EXPECT_EQ(content.rect, TRect(100, 520, 40, 30));
    EXPECT_EQ(list.vertices()[size_t(content.baseVertex)].x, 100.0f);
    EXPECT_EQ(list.vertices()[size_t(content.baseVertex)].y, 520.0f);
}

TEST_F(GuiWidget, StateGroupNameOnlyForPersistingWidgets) {
    std::vector<std::string> journal;
    FakeWindow w(journal, "w");
    w.setStateNumber(3);
    EXPECT_EQ(w.stateGroupName().toUtf8(), "");
    w.persists = true;
    EXPECT_EQ(w.stateGroupName().toUtf8(), "winCfg3");
    EXPECT_FALSE(w.showContextMenu(5, 5)) << "no context menu";
}

TEST(GLContextLock, OnlyTheOutermostHolderCounts) {
    int made = 0;
    TGLContextLock::setMakeCurrent([&made] {
        ++made;
        return true;
    });
    {
        TGLContextLock outer;
        EXPECT_TRUE(outer.held());
        EXPECT_EQ(TGLContextLock::nesting(), 1);
        {
            TGLContextLock inner;
            EXPECT_FALSE(inner.held());
            EXPECT_EQ(TGLContextLock::nesting(), 1);
        }
        EXPECT_EQ(TGLContextLock::nesting(), 1);
    }
    EXPECT_EQ(TGLContextLock::nesting(), 0);
    EXPECT_EQ(made, 1);
    // Without a context nobody counts.
    TGLContextLock::setMakeCurrent([] { return false; });
    {
        TGLContextLock lock;
        EXPECT_FALSE(lock.held());
        EXPECT_EQ(TGLContextLock::nesting(), 0);
    }
    TGLContextLock::setMakeCurrent(nullptr);
}

TEST(GuiWidgetList, DestroyingTheListLeavesTheWidgets) {
    std::vector<std::string> journal;
    FakeWindow a(journal, "a"), b(journal, "b");
    {
        TGuiWidgetList list;
        list.add(&a);
        list.add(&b);
        EXPECT_TRUE(list.remove(&a));
        EXPECT_FALSE(list.remove(&a));
        EXPECT_EQ(list.count(), 1);
    }
    EXPECT_TRUE(journal.empty()) << "no widget was deleted";
}
