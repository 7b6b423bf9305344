// A window manager with a fake canvas and fake windows that record what is asked of them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/TDragOp.h"
#include "app/TEnvironmentManager.h"
#include "app/TGuiWidget.h"
#include "render/TDrawList.h"
#include "render/TGuiInputEvent.h"
#include "render/TGuiMouseEvent.h"

namespace envtest {

struct FakeCanvas : TModalCanvas {
    int refreshes = 0, drops = 0, focus = 0;
    std::vector<bool> activations;
    void dropInput() override { ++drops; }
    void takeFocus() override { ++focus; }
    // Records the request and still passes it on, so the base class keeps its own state up to
    // date.
    void setActive(bool active) override {
        activations.push_back(active);
        TModalCanvas::setActive(active);
    }
    void requestRedraw(int) override { ++refreshes; }
};

// Records every call as "name:call" into a shared journal.
class FakeWindow : public TGuiWindow {
public:
    FakeWindow(std::vector<std::string>& journal, std::string name, int layer = layerDocked)
        : journal_(journal), name_(std::move(name)), layer_(layer) {}
    // Deletion is journaled too, which lets a test check when a window is freed and in what order.
    ~FakeWindow() override { note("deleted"); }

    void drawContent(TDrawList& list) override {
        note("draw");
        // The red channel carries the layer, so a test can tell from the draw list which window
        // drew a rectangle: layer 2 gives red 2. The cast keeps only the low eight bits.
        list.addRect(TRect(0, 0, 4, 4), TDrawColor{uint8_t(layer_), 0, 0, 255});
        if (onDraw)
            onDraw();
    }
    void mouseEvent(TGuiMouseEvent& e) override {
        // Notes the topX and topY found in the event, not x and y: kind 1 at 10, 5 in window "a"
        // gives "a:mouse1@10,5". The hook runs last, so it sees the call already journaled and may
        // still change the event.
        note("mouse" + std::to_string(e.kind) + "@" + std::to_string(e.topX) + "," + std::to_string(e.topY));
        lastTopX = e.topX;
        lastTopY = e.topY;
        if (onMouse)
            onMouse(e);
    }
    void keyEvent(TGuiInputEvent& key) override {
        note("key");
        // Overwrites the flag either way, so a window with takesKeys off also clears a value set
        // earlier.
        key.handled = takesKeys;
    }
    void mouseEnter(TGuiMouseEvent&) override { note("enter"); }
    void mouseLeave() override { note("leave"); }
    void boundsChanged() override { note("boundsChanged"); }
    void beforeClose() override { note("beforeClose"); }
    void releaseGLObjects() override { note("release"); }
    bool handlesRightButton() const override { return rightButton; }
    void dropObject(TDragOp&, TGuiMouseEvent&, bool& accepted) override {
        note("dropObject");
        accepted = acceptsDrop;
    }
    int getLayer() const override { return layer_; }
    int getDockKind() const override { return dockKind; }
    bool persistsState() const override { return persists; }
    int getMinWidth() const override { return minW; }
    int getMinHeight() const override { return minH; }
    void stateIO(TIniFile&, bool reading) override { note(reading ? "stateLoad" : "stateSave"); }

    int dockKind = -1;
    bool persists = false;
    bool rightButton = true;
    bool acceptsDrop = false;
    bool takesKeys = false;
    int minW = 0, minH = 0;
    int lastTopX = 0, lastTopY = 0;
    std::function<void(TGuiMouseEvent&)> onMouse;
    std::function<void()> onDraw;

private:
    void note(const std::string& what) { journal_.push_back(name_ + ":" + what); }
    std::vector<std::string>& journal_;
    std::string name_;
    int layer_;
};

// Makes the member manager the global one for the length of a test. The global pointer is cleared
// in TearDown, before the members are destroyed. The manager is declared last and so goes first,
// while the canvas it was linked to still exists.
class EnvWindows : public ::testing::Test {
protected:
    void SetUp() override {
        setEnvironmentManager(&env);
        TEnvDialogLinks links;
        links.canvas = &canvas;
        env.setDialogLinks(links);
    }
    void TearDown() override { setEnvironmentManager(nullptr); }

    // A window added at a bottom-up rectangle; owned by the manager.
    FakeWindow* add(const std::string& name, int layer, const TRect& r) {
        auto* w = new FakeWindow(journal, name, layer);
        // The bounds are set before the manager gets the window, so it is added with its final
        // rectangle.
        w->setBounds(r, true);
        env.addWindow(w);
        return w;
    }
    // Fills x and y only; topX and topY keep their defaults unless the test or the dispatch sets
    // them.
    static TGuiMouseEvent mouse(int kind, int x, int y, bool left = false, bool right = false, bool ctrl = false) {
        TGuiMouseEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        e.leftHeld = left;
        e.rightHeld = right;
        e.ctrlDown = ctrl;
        return e;
    }
    // One event through the dispatch, the hover records carried over as the canvas does.
    TGuiMouseEvent send(TGuiMouseEvent e) {
        // The first event carries a null hover widget and previous position 0, 0. After sending
        // one at 10, 20, the next arrives with prevX 10 and prevY 20.
        e.hoverWidget = hover_;
        e.prevX = lastX_;
        e.prevY = lastY_;
        env.processInput(e);
        // Read back after the dispatch, because processInput may change the hover widget in the
        // event; the next event must start from that result.
        hover_ = e.hoverWidget;
        lastX_ = e.x;
        lastY_ = e.y;
        return e;
    }
    // Hands over the journal and leaves it empty, so each check sees only the calls made since the
    // last take.
    std::vector<std::string> take() { return std::exchange(journal, {}); }

    FakeCanvas canvas;
    // Declared before the manager: the windows it deletes still write into it.
    std::vector<std::string> journal;
    TEnvironmentManager env;

private:
    TGuiWidget* hover_ = nullptr;
    int lastX_ = 0, lastY_ = 0;
};

}  // namespace envtest
