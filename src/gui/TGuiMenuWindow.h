// The window that shows one menu, floating on the menu layer above every other window.
// TGuiMenuPanel owns the 32-pixel title bar with its four buttons (main menu, one level up,
// pin, close), moving the window by the title bar, the hot zone and the zone list;
// TGuiMenuWindow adds the item rows, the vertical scroll bar and the keys.
//
// Windows are made only by a menu's createWindow and placed by the menu-bar manager
// (openMenuAt, openMenuBelow); the window manager owns them once added. A window never owns
// its menu. GUI thread only.
#pragma once

#include <algorithm>
#include <vector>

#include "app/TGuiWidget.h"
#include "foundation/TPtrArray.h"
#include "foundation/TRect.h"
#include "gui/TScrollState.h"
#include "render/font/TGLText.h"

class TFontTexture;
class TGuiMenuBase;
class TTexture;
struct TGuiInputEvent;
struct TGuiMouseEvent;

// The five title-bar pictures of the GUI template, in this order.
enum TMenuImage : int { miHome = 0, miUp, miPinDown, miPinUp, miClose, miCount };

class TGuiMenuPanel : public TGuiWindow {
public:
    static constexpr int titleHeight = 32;
    static constexpr int buttonSize = 24;
    static constexpr int cursorHand = 6;
    static constexpr int cursorMove = 11;

    explicit TGuiMenuPanel(TGuiMenuBase* menu);
    ~TGuiMenuPanel() override;

    // ---- widget operations
    void releaseGLObjects() override;
    TDrawColor clearColor() const override;
    void drawContent(TDrawList& list) override;
    void mouseEvent(TGuiMouseEvent& e) override;
    void keyEvent(TGuiInputEvent& key) override;
    // Lays the window out for the proposed rectangle: width and height follow the content,
    // the top edge stays.
    void constrainBounds(TRect& rect) const override;
    void mouseLeave() override;
    int getLayer() const override { return layerMenu; }
    // A right press goes to the entries (state entries step back).
    bool handlesRightButton() const override { return true; }

    // ---- the panel's own operations
    // Zone number + 1 of a selectable zone under the local point (top-left, y down); 0 none.
    virtual int hitTest(int x, int y) const;
    virtual void contentMouse(TGuiMouseEvent& e) { (void)e; }
    virtual bool hasCapture() const { return false; }
    virtual void handleKey(TGuiInputEvent& key) { (void)key; }
    virtual void buildDisplayList() { displayListDirty_ = false; }
    // Size of the item area whose top-left corner is at (x, y).
    virtual void measureContent(int x, int y, int& width, int& height) const;
    virtual void layoutContent() {}
    // Draws the title bar: background, separator, border, buttons and caption.
    virtual void drawTitle(TDrawList& list);
    // Outline of the hot zone (only with hot tracking allowed).
    virtual void drawHot(TDrawList& list);
    virtual bool isZoneSelectable(int zone) const { (void)zone; return true; }
    // Title-bar buttons on a left press; false for any other zone.
    virtual bool clickZone(int zone, TGuiMouseEvent& e);
    virtual void hoverZone(int zone, TGuiMouseEvent& e);
    // Fonts chosen again and the bounds set again (which lays the window out).
    virtual void refreshLayout();

    TGuiMenuBase* menu() const { return menu_; }
    bool keepOpen() const { return keepOpen_; }
    void setKeepOpen(bool keep) { keepOpen_ = keep; }
    bool moving() const { return moving_; }
    int hotZone() const { return hotZone_; }
    const TRectList& zones() const { return zones_; }
    const TRect& titleRect() const { return titleRect_; }
    int mainMenuZone() const { return mainMenuZone_; }
    int upZone() const { return upZone_; }
    int pinZone() const { return pinZone_; }
    int closeZone() const { return closeZone_; }
    int contentWidth() const { return contentWidth_; }
    int contentHeight() const { return contentHeight_; }
    const TGLText& titleText() const { return titleText_; }
    TFontTexture* titleFont() const { return titleFont_; }
    TFontTexture* itemFont() const { return itemFont_; }
    // Hot tracking is on in the renderer and in the menu-bar manager.
    static bool hotTrackingAllowed();

protected:
    // The layout of constrainBounds (it is const there; the layout is cached state).
    void layout(TRect& rect);
    void selectFonts();
    // A title button drawn in lines where the template has no picture for it.
    static void drawButtonShape(TDrawList& list, int picture, const TRect& zone);
    int addZone(int x, int y, int w, int h);
    // The item font's line height plus 4.
    int rowPitch() const;
    int itemLineHeight() const;

    bool displayListDirty_ = true;
    bool keepOpen_ = false;
    bool moving_ = false;
    int dragOffsetX_ = 0, dragOffsetY_ = 0;
    TGuiMenuBase* menu_;  // not owned
    TRect titleRect_;
    int separatorX_ = 0, separatorY_ = 0, separatorLength_ = 0, scrollHeight_ = 0;
    int contentX_ = 0, contentY_ = 0, contentWidth_ = 0, contentHeight_ = 0;
    TRectList zones_;
    TFontTexture* titleFont_ = nullptr;
    TFontTexture* itemFont_ = nullptr;
    TGLText titleText_;
    int titleTextWidth_ = 0;
    int hotZone_ = 0;
    int mainMenuZone_ = 0, upZone_ = 0, pinZone_ = 0, closeZone_ = 0;
};

class TGuiMenuWindow : public TGuiMenuPanel {
public:
    // Registers with the menu and the menu-bar manager; the destructor (or closing) unregisters.
    explicit TGuiMenuWindow(TGuiMenuBase* menu);
    ~TGuiMenuWindow() override;

    void beforeClose() override;
    // The menu is being deleted: the window forgets it and closes.
    void menuGone();

    int hitTest(int x, int y) const override;
    void contentMouse(TGuiMouseEvent& e) override;
    bool hasCapture() const override;
    // The window becomes the current menu window and the key goes to the menu-window context.
    void handleKey(TGuiInputEvent& key) override;
    void buildDisplayList() override;
    void measureContent(int x, int y, int& width, int& height) const override;
    void layoutContent() override;
    void drawContent(TDrawList& list) override;
    void drawHot(TDrawList& list) override;
    bool isZoneSelectable(int zone) const override;
    bool clickZone(int zone, TGuiMouseEvent& e) override;
    void hoverZone(int zone, TGuiMouseEvent& e) override;
    void refreshLayout() override;

    // The entry a zone names, null for the title buttons and zones past the rows.
    TGuiMenuBase* zoneEntry(int zone) const;
    TGuiMenuBase* rowToItem(int zone) const { return zoneEntry(zone); }
    // Moves the rows by a scroll command (TScrollCommand); true when they moved.
    bool scrollBy(int command);

    int firstItemZone() const { return firstItemZone_; }
    const TScrollState& scroll() const { return scroll_; }
    int visibleRows() const { return std::min(scroll_.page(), scroll_.total()); }
    // Row rectangle i (window-local, y down).
    TRect rowRect(int row) const;
    int rowWidth() const { return rowWidth_; }

private:
    void unregister();
    // min(total, the menu's maximum, the rows that fit the canvas's height).
    int rowsShown(int total) const;

    int firstItemZone_ = 0;
    TScrollState scroll_;
    bool scrollListDirty_ = true;
    int rowWidth_ = 0;
};
