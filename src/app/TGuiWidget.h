// The base of every OpenGL-drawn window inside the canvas: its rectangle, its redraw and
// closing state, and the operations through which the window manager (TEnvironmentManager)
// draws it, hands it mouse and key input, places it and saves its settings.
//
// Coordinates: `bounds` are canvas pixels with the origin at the canvas's lower-left corner and
// y up (OpenGL window coordinates). Inside its drawing a window measures from its upper-left
// corner with y down, as the draw list does. A widget never calls OpenGL: it fills a TDrawList.
// GUI thread only.
#pragma once

#include "foundation/TRect.h"
#include "foundation/TString.h"
#include "render/TDrawList.h"

class TDragOp;
class TIniFile;
struct TGuiInputEvent;
struct TGuiMouseEvent;

// A context menu as the menu-bar manager opens it; opaque here.
class TGuiContextMenu;

// Stacking layers: the window list is sorted by layer, ascending.
enum TGuiLayer : int {
    layerDocked = 0,      // placeholders, docked panels
    layerMenuBar = 1,
    layerEditWindow = 2,  // editing windows
    layerFloating = 50,   // floating dock windows, listed in the saved layout
    layerStartPage = 99,
    layerMenu = 100,
};
// Layers above this one are drawn after the panels of the editing area.
inline constexpr int layerAbovePanels = 9;

// Window kinds of the layout texts and the saved undocked windows.
enum TGuiDockKind : int {
    dockKindNone = 0,
    dockKindEditArea = 1,
    dockKindPartBin = 2,
    dockKindColBin = 3,
    dockKindSrcWin = 4,
};
inline constexpr int dockKindCount = 5;
// "", "editArea", "partBin", "colBin", "srcWin".
const char* dockKindName(int kind);
// The kind of a name ignoring case; 0 for an unknown one.
int dockKindOfName(const TString& name);

// What kind of window a widget is, as drag targets and the session ask.
enum TGuiWindowType : int { gwtPartBin = 0, gwtColorBin = 1, gwtEditWindow = 2, gwtSourceWindow = 3, gwtOther = 4 };

class TGuiWidget {
public:
    TGuiWidget() = default;
    TGuiWidget(const TGuiWidget&) = delete;
    TGuiWidget& operator=(const TGuiWidget&) = delete;
    virtual ~TGuiWidget() = default;

    // ---- operations the window manager calls
    // Drops GL objects and cached drawing (the GUI colours were reloaded, or the widget retires).
    virtual void releaseGLObjects() {}
    // Records the widget's drawing for this frame.
    virtual void draw(TDrawList& list) { (void)list; }
    virtual void mouseEvent(TGuiMouseEvent& e) { (void)e; }
    // Sets the record's handled flag to stop further handling.
    virtual void keyEvent(TGuiInputEvent& key) { (void)key; }
    virtual TGuiContextMenu* getContextMenu() { return nullptr; }
    // After a deferred change of the rectangle.
    virtual void boundsChanged() {}
    // Clamps a proposed rectangle: minimum size, then the screen area.
    virtual void constrainBounds(TRect& rect) const;
    // First thing when the widget leaves the window list: its owner forgets it.
    virtual void beforeClose() {}
    virtual void stateIO(TIniFile& ini, bool reading) {
        (void)ini;
        (void)reading;
    }
    virtual void mouseEnter(TGuiMouseEvent& e) { (void)e; }
    virtual void mouseLeave() {}
    // Before a key, and on a press or wheel over the widget.
    virtual void activate() {}
    virtual void cancelHotTracking() {}
    // False: a right press opens the context menu.
    virtual bool handlesRightButton() const { return false; }
    // A dragged object was released over the widget; accepted when it takes it.
    virtual void dropObject(TDragOp& op, TGuiMouseEvent& e, bool& accepted) {
        (void)op;
        (void)e;
        accepted = false;
    }
    // After the canvas changed size and the layout was laid out again.
    virtual void screenResized() {}
    virtual bool persistsState() const { return false; }
    virtual TGuiWindowType getWindowType() const { return gwtOther; }
    virtual int getLayer() const { return layerDocked; }
    // Kind under which an undocked window is saved (TGuiDockKind); -1 none.
    virtual int getDockKind() const { return -1; }
    virtual int getMinWidth() const { return 0; }
    virtual int getMinHeight() const { return 0; }
    // The docking layout takes the widget into one of its leaves.
    virtual void enterDock() {}

    // ---- state
    const TRect& bounds() const { return bounds_; }
    TRect clientRect() const { return TRect(0, 0, bounds_.w, bounds_.h); }
    bool redrawPending() const { return redrawPending_; }
    bool sizeChanged() const { return sizeChanged_; }
    bool posChanged() const { return posChanged_; }
    bool closing() const { return closing_; }
    bool waitsForBackground() const { return waitsForBackground_; }
    void setWaitsForBackground(bool waits) { waitsForBackground_ = waits; }
    int cursor() const { return cursor_; }
    void setCursor(int cursor) { cursor_ = cursor; }
    int stateNumber() const { return stateNumber_; }
    void setStateNumber(int n) { stateNumber_ = n; }
    // Docked in a leaf of the main layout; floatRect is where it goes when it floats again.
    bool docked() const { return docked_; }
    void setDocked(bool docked) { docked_ = docked; }
    const TRect& floatRect() const { return floatRect_; }
    void setFloatRect(const TRect& rect) { floatRect_ = rect; }

    // ---- redraw
    // Requests a redraw; nothing while closing or already pending.
    void invalidate();
    void invalidateCore();
    // Invalidated on the window manager's next idle pass.
    void invalidateOnIdle();
    // Cleared by the draw pass after the widget drew.
    void clearPending() { redrawPending_ = sizeChanged_ = posChanged_ = false; }
    // The draw pass of frame method "basic" redraws everything.
    void flagPending() { redrawPending_ = true; }

    // ---- placement
    // True when the constrained rectangle differs from the current one. Immediate: stored
    // without telling anybody (the window manager's own layout); deferred: the window manager
    // hears before and after, the widget is invalidated and boundsChanged runs.
    bool setBounds(const TRect& proposed, bool immediate);
    // Keeps the size; y is the bottom edge, or the top edge when yIsTop.
    bool setPos(int x, int y, bool yIsTop, bool immediate);
    // The lower-left (or upper-left) corner at the window manager's last mouse position.
    bool moveToMouse(bool topAtMouse, bool immediate);
    // Floats a docked widget again at its floating rectangle and takes it out of the layout.
    void undock();

    // ---- closing
    void close();
    void closeCore();
    // The window manager retires a widget that leaves its list: beforeClose, GL objects released
    // under the context lock, and no later invalidate reaches the manager.
    void retire();
    // "winCfg" and the state number when the widget persists its state; else empty.
    TString stateGroupName() const;
    // Opens the context menu at the canvas position; false without a menu.
    bool showContextMenu(int x, int y);

private:
    bool redrawPending_ = true;
    bool sizeChanged_ = true;
    bool posChanged_ = true;
    bool waitsForBackground_ = false;
    bool closing_ = false;
    bool docked_ = false;
    TRect bounds_{0, 0, 400, 200};
    TRect floatRect_{0, 0, 400, 200};
    int cursor_ = 0;
    int stateNumber_ = -1;
};

// A widget that draws through its own viewport: cleared to its colour, then its content.
class TGuiWindow : public TGuiWidget {
public:
    void draw(TDrawList& list) override { drawIfPending(list); }
    virtual TDrawColor clearColor() const { return TDrawColor{0, 0, 0, 255}; }
    virtual bool usesWindowViewport() const { return true; }
    // Draws into the cleared area, in the window's own coordinates (top-left origin).
    virtual void drawContent(TDrawList& list) = 0;

    // Pending: renderWindow. Otherwise the frame keeps the pixels, or with "reUseFront" the
    // rectangle is copied from the front buffer.
    void drawIfPending(TDrawList& list);
    void drawNow(TDrawList& list) { renderWindow(list); }
    // renderWindow when a redraw is pending; false (nothing recorded) otherwise.
    bool renderIfPending(TDrawList& list);
    // In this order: viewport to the window's rectangle (when usesWindowViewport), scissor to
    // it, clear colour and depth in clearColor, then drawContent. Answers true.
    bool renderWindow(TDrawList& list);
};

// Reserves a leaf of the layout for a window that does not exist (yet): it keeps the word of
// its leaf so that the layout text is written back unchanged, and shows an empty panel.
class TGuiPlaceholder : public TGuiWindow {
public:
    explicit TGuiPlaceholder(const TString& leafName, int layer = layerDocked) : leafName_(leafName), layer_(layer) {}
    const TString& leafName() const { return leafName_; }
    int getLayer() const override { return layer_; }
    int getDockKind() const override { return 0; }
    TDrawColor clearColor() const override;
    void drawContent(TDrawList& list) override;

private:
    TString leafName_;
    int layer_;
};
