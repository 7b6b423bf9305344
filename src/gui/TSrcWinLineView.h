// The rows of a source window: the expanded part of a line tree flattened into rows, the
// vertical (rows) and horizontal (characters) scroll states, the row geometry, the hit zones,
// the step band and selection highlight, and the drawing of the rows' text through the run
// writer. TSrcWinLineView is the session-free base; the list class of the view layer binds
// it to an edit session.
//
// Coordinates are the owner's text area (top-left origin, y down). GUI thread only.
#pragma once

#include <memory>
#include <vector>

#include "foundation/TRect.h"
#include "gui/TLDLineTree.h"
#include "gui/TScrollState.h"
#include "render/TDrawList.h"

class TGuiSubMenu;
class TGuiWidget;
class TLDLineBase;
class TLDSubFile;
class TSrcWinRunWriter;
struct TGuiMouseEvent;

using TLinePath = std::vector<TLDLineBase*>;

// What a line view asks of the window that shows it.
class TSrcWinOwner {
public:
    virtual ~TSrcWinOwner() = default;
    // The window redraws on its next pass.
    virtual void redraw() = 0;
    // Selection follow mode: 0 "No", 1 "On new", 2 "On changes".
    virtual int followMode() const { return 0; }
    virtual bool followsSteps() const { return false; }
    // The current step's band is drawn.
    virtual bool showsCurrentStep() const { return false; }
    virtual bool syncsHotLines() const { return false; }
    virtual bool scrollsToShadow() const { return false; }
    // The window is the window manager's current input window (under the mouse).
    virtual bool isInputWindow() const { return false; }
    // The window is the editing manager's active focus.
    virtual bool hasEditFocus() const { return false; }
    virtual void setHotRow(int row) { (void)row; }
    virtual void flagStepBandRedraw() {}
    // Re-evaluates the hot zone under the mouse, when there is one.
    virtual void refreshHotZone() {}
    // The window manager's "defHorWidth" setting (characters).
    virtual int defHorWidth() const { return 256; }
    // The Edit menu's selection menu (selectedRow) or select menu; null when there is none.
    virtual TGuiSubMenu* editContextMenu(bool selectedRow) { (void)selectedRow; return nullptr; }
    // The window's hot code of the insertion zone under the mouse: 3r + 1 above row r, 3r + 2
    // into it, 3r + 3 below it, 3 x rows + 2 past the last row; 0 for none.
    virtual int hotZone() const { return 0; }
    // The kind of the window manager's drag in progress; 0 without one.
    virtual int dragKind() const { return 0; }
    // The window itself, for the session's drag operations; null in tests.
    virtual TGuiWidget* widget() { return nullptr; }
};

// The rows of one view.
class TSrcWinNodeList {
public:
    TSrcWinNodeList() = default;
    ~TSrcWinNodeList();
    TSrcWinNodeList(const TSrcWinNodeList&) = delete;
    TSrcWinNodeList& operator=(const TSrcWinNodeList&) = delete;

    // Keeps the root when it stands for the subfile, else makes a new one; refreshes its
    // children and collects the rows. A null subfile leaves no root and no rows.
    void setRoot(TLDSubFile* subFile);
    // Appends the node's expanded descendants depth first.
    void collectRows(TLDLineTree* node);
    // Writes count rows from first: indented by depth x indent step, hidden rows in the
    // hidden colour for the visibility stamp (nest: the session's subfile).
    void drawRows(TSrcWinRunWriter& writer, int first, int count, int indentStep, int visibilityStamp,
                  const TLDSubFile* nest);

    int count() const { return int(items.size()); }

    std::vector<TLDLineTree*> items;  // not owned
    std::unique_ptr<TLDLineTree> root;
};

class TSrcWinLineView {
public:
    // Zone codes of the scroll bars (vertical; the horizontal bar adds 10).
    static constexpr int horizontalBarOffset = 10;

    explicit TSrcWinLineView(TSrcWinOwner* owner);
    virtual ~TSrcWinLineView();
    TSrcWinLineView(const TSrcWinLineView&) = delete;
    TSrcWinLineView& operator=(const TSrcWinLineView&) = delete;

    // ---- operations the list overrides
    virtual bool hasInsertZones() = 0;
    // Which side of the node's row y (within the row) inserts at: -1 before, 0 into, +1 after.
    virtual bool insertSide(TLDLineTree* node, int y, int& side) = 0;
    virtual bool canTarget(TLDLineTree* node) = 0;
    virtual TGuiSubMenu* getContextMenu(int row) = 0;
    virtual bool clickRow(int zone, TGuiMouseEvent& e) { (void)zone; (void)e; return false; }
    virtual bool openRow(int row, TGuiMouseEvent& e) { (void)row; (void)e; return false; }
    virtual bool rowProperties(int row, TGuiMouseEvent& e) { (void)row; (void)e; return false; }
    virtual bool canDragRow(int row, TGuiMouseEvent& e) { (void)row; (void)e; return false; }
    virtual bool startRowDrag(int direction) { (void)direction; return false; }
    virtual void dropOnView() {}
    virtual void cancelTool() {}
    virtual void releaseRow(TGuiMouseEvent& e, bool& handled) { (void)e; (void)handled; }
    virtual bool isEditable() { return true; }
    virtual void selectHotRow(int row) { (void)row; }
    virtual bool drawStepBand(TDrawList& list, const TRect& textRect) { (void)list; (void)textRect; return false; }
    virtual bool drawSelection(TDrawList& list, const TRect& textRect, int indentStep);
    // The selection quads of the visible rows (consecutive selected rows of one left edge
    // make one quad) in the colour; answers whether a visible row is selected.
    bool addSelectionQuads(TDrawList& list, const TRect& textRect, int indentStep, TDrawColor colour);
    virtual void requestSelectionRedraw() { selectionDirty = true; }
    virtual bool isRowSelected(int row) = 0;
    virtual int visibilityStamp() { return -2; }
    virtual TLDSubFile* rootSubFile() = 0;

    // ---- rows
    void rebuildRows();
    // Rebuilds when the rows are dirty and no hold is set.
    void ensureRows();
    int rowCount();
    TLDLineTree* getRow(int index);
    // The index of a node among the rows; -1 when it is no row.
    int rowIndexOf(const TLDLineTree* node);
    // The child of node standing for line; null when there is none.
    static TLDLineTree* childFor(const TLDLineTree* node, const TLDLineBase* line);
    void markRowsDirty() { rowsDirty = true; }

    // ---- geometry
    bool layout(const TRect& textRect, int vBarX, int hBarY, int barThickness, int margin, int rowHeight,
                int charWidth);
    void rowRect(int row, int indentStep, const TRect& textRect, TRect& out);
    // Zone of y within the text area; sub gets the y within the row (without sides) or the
    // side + 1 (with sides). -1 for no zone.
    int zoneAt(int y, bool withSides, int& sub);
    bool scrollBarHit(int x, int y, int& code) const;
    void scrollBarPartRect(int code, TRect& out) const;
    bool scrollBarMouse(TGuiMouseEvent& e, bool& dragging);
    // Flips a row's expansion; false for a row that cannot be opened.
    bool toggleRow(int row, TGuiMouseEvent* e);

    // A button of an expandable row (collapse when expanded, expand otherwise).
    struct TRowButton {
        int row = 0;
        int x = 0;
        bool expanded = false;
        TRect rect;
    };
    // The buttons of the visible rows whose node can be opened, in row order; answers the count.
    int buildZones(std::vector<TRowButton>& buttons, const TRect& textRect, int indentStep, int buttonSize);
    // The hint of a row's button; empty for a row that has none.
    static const char* buttonHint(const TLDLineTree* node);

    TLDLineTree* firstSelectedRow();
    // The node of a line path, expanding the nodes on the way; null when a step finds no child.
    TLDLineTree* findRowForPath(const TLinePath& path);
    TLDLineTree* findRowForLine(TLDLineBase* line);
    // The row index of a path among the current rows without expanding anything; -1 when not visible.
    int findVisibleRow(const TLinePath& path);

    // ---- scrolling
    bool scrollToRows(TLDLineTree* first, TLDLineTree* second = nullptr);
    bool scrollToRow(int row);
    bool stepRowsVisible(int newStep, int oldStep);
    void refresh();

    // ---- text
    // Writes the visible rows' text from the pen's line start (which the caller sets to the
    // text area's left) with the current scroll positions.
    void drawText(TSrcWinRunWriter& writer, int indentStep, const TLDSubFile* nest);

    int firstVisibleRow() const { return vScroll.position(); }
    // min(page, row count) from the first visible row.
    int visibleRowCount();

    TSrcWinOwner* owner;
    bool rowsDirty = true;
    int rebuildHold = 0;
    int rowHeight = 1;
    int charWidth = 1;
    bool selectionDirty = true;
    TSrcWinNodeList rows;
    TScrollState vScroll;
    TScrollState hScroll;
};

// Raises the view's rebuild hold for its lifetime (rows stay stable while a click runs).
class TSrcWinRebuildHold {
public:
    explicit TSrcWinRebuildHold(TSrcWinLineView& view) : view_(view) { ++view_.rebuildHold; }
    ~TSrcWinRebuildHold() { --view_.rebuildHold; }
    TSrcWinRebuildHold(const TSrcWinRebuildHold&) = delete;
    TSrcWinRebuildHold& operator=(const TSrcWinRebuildHold&) = delete;

private:
    TSrcWinLineView& view_;
};
