// The menu bar: a window 34 pixels high across the top of the canvas with two strips side by
// side, the menus of the bar on the left and the buttons on the right. A splitter between them
// ("Move divider") shares the width; each strip scrolls sideways by the wheel, by dragging it
// or by the menu-bar keys. The content comes from the menu-bar manager (TMenuBarSource) and is
// rebuilt lazily before the next draw after it changed.
//
// GUI thread only.
#pragma once

#include "app/TGuiWidget.h"
#include "app/TNotifyHub.h"
#include "gui/TGuiItemStrip.h"
#include "gui/TMenuBarItems.h"

class TAction;
class TFontTexture;
class TGuiMenuBase;
class TMenuBarWin;
class TGuiTextMetrics;
struct TGuiInputEvent;

// One place of the button list: an action with its id text, a separator (no action, no name),
// or the id text of an action that does not exist (yet): kept, shown disabled and written back.
struct TMenuBarSlot {
    TAction* action = nullptr;
    TString name;
    bool isSeparator() const { return !action && name.isEmpty(); }
};

// What the bar shows and whom it asks; the menu-bar manager answers.
class TMenuBarSource {
public:
    virtual ~TMenuBarSource() = default;
    virtual int buttonCount() const = 0;
    // A slot whose action has appeared since it was read is resolved first.
    virtual TMenuBarSlot buttonSlot(int index) = 0;
    virtual int menuCount() const = 0;
    virtual int menuGroupAt(int index) const = 0;
    // The submenu entry of the group in the main menu; null when it has none.
    virtual TGuiMenuBase* barMenuEntry(int group) = 0;
    // Opens the menu with its top-left corner exactly at the canvas point (y up).
    virtual bool openMenuAtPoint(TGuiMenuBase* menu, int x, int y) = 0;
    virtual const TAction* groupOpenAction(int group) const = 0;
    // Menu hot tracking: the renderer's global switch and the menus' own option.
    virtual bool menuHotTracking() const = 0;
    virtual TMenuBarPictures* pictures() = 0;
    virtual TFontTexture* titleFont() = 0;
    // The menu-bar keys ("menuBarWinHotKeys").
    virtual void barKey(TGuiInputEvent& key) = 0;
    virtual TGuiContextMenu* barContextMenu() { return nullptr; }
    // Moves on when actions the buttons may hold went away: the items are built again.
    virtual int contentGeneration() const { return 0; }
    // The bar leaves the window list (and is deleted after): its owner forgets it.
    virtual void barClosed(TMenuBarWin* bar) { (void)bar; }
};

// What is under the mouse.
enum TMenuBarHit : int { barHitNothing = 0, barHitSplitter = 1, barHitMenuBase = 10, barHitButtonBase = -10 };

class TMenuBarWin : public TGuiWindow, public TNotifyClient, public TMenuTitleHost {
public:
    static constexpr int barHeight = 34;

    // Subscribes to the hot-tracking notification (kind 29).
    explicit TMenuBarWin(TMenuBarSource& source);
    ~TMenuBarWin() override;

    // ---- TGuiWidget
    void releaseGLObjects() override;
    void mouseEvent(TGuiMouseEvent& e) override;
    void keyEvent(TGuiInputEvent& key) override;
    TGuiContextMenu* getContextMenu() override { return source_.barContextMenu(); }
    void mouseLeave() override;
    void beforeClose() override { source_.barClosed(this); }
    int getLayer() const override { return layerMenuBar; }
    TDrawColor clearColor() const override;
    void drawContent(TDrawList& list) override;
    void onNotify(TAppNotification* msg) override;

    // ---- TMenuTitleHost
    bool openTitleMenu(TGuiMenuBase* menu, int x) override;
    const TAction* groupOpenAction(int group) const override { return source_.groupOpenAction(group); }

    // The content changed: items are rebuilt before the next draw, both strips scroll to their
    // start and the splitter returns to automatic placement.
    void contentChanged();
    // Rebuilds the items and lays the strips out when that is due (the draw does it first).
    void ensureLayout();
    // -1 returns the splitter to automatic placement; otherwise x is kept between 5 and the
    // menu strip's extent + 5.
    void setDivider(int x);
    // Scrolls the strip that was under the mouse when the last key came; true when it moved.
    bool scrollKeyStrip(int kind);
    // The non-empty strip whose visible area holds the window point, the menu strip first.
    TGuiItemStrip* stripAt(int x, int y);
    int hitCode(int x, int y);
    TGuiStripItem* itemForCode(int code) const;

    // Tests measure captions with fixed figures (not owned; null returns to the font).
    void setTitleMetrics(const TGuiTextMetrics* metrics) { titleMetrics_ = metrics; }
    TGuiItemStrip& menuStrip() { return menuStrip_; }
    TGuiItemStrip& buttonStrip() { return buttonStrip_; }
    int dividerX() const { return dividerX_; }
    int hotCode() const { return hotCode_; }
    int dragMode() const { return dragMode_; }
    bool rebuildPending() const { return rebuildItems_; }

private:
    void rebuild();
    void layoutStrips();
    bool bothStrips() const { return !menuStrip_.isEmpty() && !buttonStrip_.isEmpty(); }

    TMenuBarSource& source_;
    TGuiItemStrip menuStrip_{stripMenus};
    TGuiItemStrip buttonStrip_{stripButtons};
    TGuiItemStrip* keyStrip_ = nullptr;
    bool rebuildItems_ = true;
    int dividerX_ = -1;
    bool layoutDirty_ = true;
    int dragMode_ = 0;
    TGuiItemStrip* dragStrip_ = nullptr;
    int dragLastX_ = 0;
    int hotCode_ = barHitNothing;
    int laidOutWidth_ = -1;
    int builtGeneration_ = 0;
    const TGuiTextMetrics* titleMetrics_ = nullptr;
};
