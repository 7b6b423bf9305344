// A horizontal, scrollable row of small items inside a window: the menu bar shows two of them,
// the menus on the left and the buttons on the right. The strip lays its items out left to
// right (each item asks for a gap on the sides that face a neighbour), keeps the part that
// shows inside its visible area, scrolls it sideways and draws the items clipped to that area.
//
// Coordinates are those of the owning window's drawing (top-left origin, y down). GUI thread
// only.
#pragma once

#include <memory>
#include <vector>

#include "foundation/TRect.h"
#include "foundation/TString.h"
#include "render/TDrawList.h"

class TGuiItemStrip;
struct TGuiMouseEvent;

// Cursor kinds the strip items answer.
enum TStripCursor : int { stripCursorResizeHor = 2, stripCursorHand = 6 };

// One item of a strip. x, y, width and height are window coordinates of the unscrolled strip.
class TGuiStripItem {
public:
    TGuiStripItem() = default;
    TGuiStripItem(const TGuiStripItem&) = delete;
    TGuiStripItem& operator=(const TGuiStripItem&) = delete;
    virtual ~TGuiStripItem() = default;

    virtual bool isEnabled() const { return true; }
    // Answers whether the click was handled.
    virtual bool click(TGuiMouseEvent& e) {
        (void)e;
        return false;
    }
    // The gap the item wants on each side that faces another item.
    virtual int spacing() const = 0;
    // Places the item at x = extent and advances extent by its width.
    virtual void layout(int& extent) = 0;
    // Draws the item moved right by shift.
    virtual void draw(TDrawList& list, int shift) = 0;
    // Leaves the hint unchanged unless the item has one.
    virtual void getHint(TString& hint) const { (void)hint; }
    virtual void getCursor(int& cursor) const { cursor = stripCursorHand; }
    // Never becomes hot (separators).
    virtual bool isInert() const { return false; }

    TRect rect() const { return TRect(x, y, width, height); }
    TGuiItemStrip* strip = nullptr;
    bool visible = true;
    int x = 0, y = 0, width = 0, height = 0;
};

// The line between two groups of buttons.
class TBarSeparatorItem : public TGuiStripItem {
public:
    bool isEnabled() const override { return false; }
    int spacing() const override { return 5; }
    // x = extent, y 8, 1 x 16; the extent does not advance (the gap is the spacing on both sides).
    void layout(int& extent) override;
    // A vertical line in "menuBar_btnSepLine".
    void draw(TDrawList& list, int shift) override;
    bool isInert() const override { return true; }
};

enum TStripKind : int { stripMenus = 0, stripButtons = 1 };

class TGuiItemStrip {
public:
    explicit TGuiItemStrip(int kind) : kind_(kind) {}
    TGuiItemStrip(const TGuiItemStrip&) = delete;
    TGuiItemStrip& operator=(const TGuiItemStrip&) = delete;
    virtual ~TGuiItemStrip() = default;

    // Sets the list up for the items: the layout brought up to date and the clip pushed to the
    // visible area. False when nothing shows; the clip is then not pushed.
    virtual bool prepareDraw(TDrawList& list);
    // Pixels per scroll step: 80 for the menus, 30 for the buttons.
    virtual int scrollStep() const { return kind_ == stripMenus ? 80 : 30; }

    int kind() const { return kind_; }
    int count() const { return int(items_.size()); }
    bool isEmpty() const { return items_.empty(); }
    TGuiStripItem* item(int i) const { return items_[size_t(i)].get(); }
    // Takes the item over.
    void addItem(std::unique_ptr<TGuiStripItem> item);
    void clearItems();

    // 5 before the first item and after the last, each item's width, and between two
    // neighbours the sum of their spacings; 10 without items. Places every item.
    void measureExtent();
    // The visible part runs from fromX to toX over the window's full height; the scroll offset
    // is kept inside the new range.
    void setArea(int fromX, int toX, int windowHeight);
    // Items that show inside the visible area, clipped to it; hotIndex >= 0 gets an outline 2
    // pixels outside its box in "menuBar_itemHot".
    void draw(TDrawList& list, int hotIndex);
    // The item under a window point, -1 outside the visible area or between items.
    int itemAt(int x, int y);
    // Scroll commands 2 (step left), 3 (step right), 6 (start) and 7 (end); true when it moved.
    bool scroll(int kind);
    // Sets the offset clamped to 0 .. maxScroll; true when it changed.
    bool scrollTo(int offset);
    // The visible area contains the window point.
    bool containsPoint(int x, int y) const;

    int extent() {
        if (extentDirty_)
            measureExtent();
        return extent_;
    }
    void markExtentDirty() { extentDirty_ = true; }
    int originX() const { return originX_; }
    int visibleWidth() const { return visibleWidth_; }
    int scrollOffset() const { return scrollOffset_; }
    int maxScroll() const { return maxScroll_; }
    const TRect& area() const { return area_; }

private:
    int kind_;
    std::vector<std::unique_ptr<TGuiStripItem>> items_;
    int originX_ = 0;
    int visibleWidth_ = 0;
    int extent_ = 10;
    int scrollOffset_ = 0;
    int maxScroll_ = 0;
    TRect area_;
    bool extentDirty_ = true;
};
