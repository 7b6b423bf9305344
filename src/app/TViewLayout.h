// The split-pane tree that divides a screen area among OpenGL-drawn windows, and its layout
// text: "[" word {" " number} {" " child} "]", e.g. "[ver 275 [hor 250 [colBin] [partBin]]
// [editArea]]". Rectangles of nodes are top-down screen pixels; windows get bottom-up ones.
// Nodes own their children, never their windows. GUI thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/TRect.h"
#include "foundation/TString.h"

class TGuiWidget;
class TViewLayout;

enum TLayoutKind : int { layoutLeaf = 0, layoutHor = 1, layoutVer = 2, layoutQuad = 3 };
// "win", "hor", "ver", "quad".
const char* layoutKindName(int kind);
// Ignoring case; -1 for a word that is no kind.
int layoutKindOfWord(const std::string& word);

// Layout texts come from the configuration: deeper nesting is read as empty leaves.
inline constexpr int maxLayoutDepth = 64;
// A split read beyond this many pixels is cut to it.
inline constexpr int maxLayoutSplit = 1 << 16;

// What a layout asks of the window manager that owns it.
class TViewLayoutOwner {
public:
    virtual ~TViewLayoutOwner() = default;
    // The window of a main-layout leaf: dock kind (0 for an unknown word), instance number and
    // the word itself. May answer null (the leaf then stays without a window).
    virtual TGuiWidget* createLayoutWindow(int dockKind, int instance, const TString& word) = 0;
    // The edit-area anchor received its rectangle.
    virtual void editAreaRectChanged(const TViewLayout& anchor) { (void)anchor; }
    // A divider drag or dock laid a subtree out again.
    virtual void layoutChanged() {}
};

class TViewLayout {
public:
    explicit TViewLayout(TViewLayout* parent = nullptr) : parent_(parent) {}
    TViewLayout(const TViewLayout&) = delete;
    TViewLayout& operator=(const TViewLayout&) = delete;

    // ---- text
    // withWindows: leaves carry window names (the main layout); the excluded node (the anchor)
    // is written "[editArea]" with windows and left out without.
    TString toText(bool withWindows, const TViewLayout* excluded) const;
    // Malformed text never fails: missing brackets give an empty leaf, missing numbers their
    // defaults, missing children empty leaves. anchor (may be null): receives the first
    // "editArea" leaf; at top level, a text without one gets a new anchor at the right.
    void fromText(const TString& text, bool quadAllowed, bool withWindows, TViewLayout** anchor, TViewLayoutOwner* owner);

    // ---- geometry
    // Lays the subtree out in rect (top-down) for a screen of that height; windows get bottom-up
    // rectangles. Without force an unchanged rectangle does nothing; scale keeps split
    // positions proportional.
    void setRect(const TRect& rect, int screenHeight, bool force, bool notify, bool scale);
    int minWidth() const;
    int minHeight() const;
    // The node and divider index (0 or 1) under the point, depth-first; null when none.
    TViewLayout* hitDivider(int x, int y, int& index);
    // Moves a divider to the pointer and lays the node out again.
    void dragDivider(int index, int x, int y, int screenHeight);
    // The pane and edge (0 left, 1 right, 2 top, 3 bottom) where a dragged window would dock.
    TViewLayout* findDockTarget(int x, int y, const TViewLayout* holder, const TViewLayout* excluded, int& edge);

    // ---- tree operations
    // A leaf becomes a split of that kind; its window goes to the first child.
    bool split(int kind);
    // A new pane for the window at a side of this node; the previous content moves beside it.
    bool dockWindow(int side, TGuiWidget* window, TViewLayout** anchor);
    // Removes the child leaf holding the window; the other child takes this node's place.
    bool removePane(TGuiWidget* window, TViewLayout** anchor);
    void clear();
    TViewLayout* findByView(const TGuiWidget* window);
    void collectWindows(std::vector<TGuiWidget*>& out, const TGuiWidget* except) const;
    void invalidateAll();

    // ---- fields
    TViewLayout* parent() const { return parent_; }
    int kind() const { return kind_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    TViewLayout* child(int i) const { return children_[static_cast<size_t>(i)].get(); }
    const TRect& rect() const { return rect_; }
    TGuiWidget* window() const { return window_; }
    void setWindow(TGuiWidget* window) { window_ = window; }
    TGuiWidget* fullWindow() const { return fullWindow_; }
    void setFullWindow(TGuiWidget* window) { fullWindow_ = window; }
    int splitX() const { return splitX_; }
    int splitY() const { return splitY_; }
    bool fromLeft() const { return fromLeft_; }
    bool fromTop() const { return fromTop_; }
    void setSplitLimits(int minX, int maxX, int minY, int maxY) {
        minSplitX_ = minX;
        maxSplitX_ = maxX;
        minSplitY_ = minY;
        maxSplitY_ = maxY;
    }
    const std::vector<TRect>& dividers() const { return dividers_; }
    TViewLayoutOwner* owner() const { return owner_; }

private:
    int neededChildren() const { return kind_ == layoutQuad ? 4 : kind_ == layoutLeaf ? 0 : 2; }
    bool complete() const { return childCount() >= neededChildren(); }
    void reset();
    void parseBody(std::string body, bool quadAllowed, bool withWindows, TViewLayout** anchor, int depth);
    // Moves the content (children, window, kind, splits, flags, limits) of other into this node.
    void takeOver(TViewLayout& other);
    void notifyAnchor(TViewLayout** anchor, TViewLayout* from);
    int fixSplit(int split, int size, int measuredMin, int otherMin, int minSplit, int maxSplit) const;
    // Fixes split (measured from the start side when fromStart, else from the end side) for the
    // sides' least sizes and answers the size of the start side (left or top).
    int fixStartSide(int& split, int size, bool fromStart, int startMin, int endMin, int minSplit,
                     int maxSplit) const;
    // The least width of a column (0 left, 1 right) of a vertical split or a quad.
    int columnMinWidth(int column) const;
    // The least height of a row (0 top, 1 bottom) of a horizontal split or a quad.
    int rowMinHeight(int row) const;
    void placeWindow(TGuiWidget* window, const TRect& rect, int screenHeight) const;

    TViewLayout* parent_;
    std::vector<TRect> dividers_;
    TRect rect_;
    int screenHeight_ = -1;  // windows are placed bottom-up: a new height moves them all
    int splitX_ = 0, splitY_ = 0;
    int minSplitX_ = 0, minSplitY_ = 0;
    int maxSplitX_ = 0, maxSplitY_ = 0;
    bool fromLeft_ = true, fromTop_ = true;
    int kind_ = layoutLeaf;
    std::vector<std::unique_ptr<TViewLayout>> children_;
    TGuiWidget* window_ = nullptr;
    TGuiWidget* fullWindow_ = nullptr;
    TViewLayoutOwner* owner_ = nullptr;
    bool isAnchor_ = false;  // the edit-area leaf of the main layout
    TString leafWord_;       // a main-layout leaf's word, written back when it has no window
};
