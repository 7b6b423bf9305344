/*
 * Flattens the expanded part of a line tree into a list of rows and answers where they lie, what
 * the pointer hits and how to scroll to them. A change of expansion sets rowsDirty, and the next
 * ensureRows() rebuilds the list unless rebuildHold is raised, so a row index holds only until a
 * rebuild. Vertical scroll positions count rows and horizontal ones count characters. layout()
 * supplies the page sizes, row height and character width that the geometry, hit zones and
 * drawText() rely on.
 */
#include "gui/TSrcWinLineView.h"

#include <algorithm>

#include "gui/TGuiDrawHelpers.h"
#include "gui/TSrcWinRunWriter.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TGuiMouseEvent.h"

// ---- TSrcWinNodeList

TSrcWinNodeList::~TSrcWinNodeList() = default;

void TSrcWinNodeList::setRoot(TLDSubFile* subFile) {
    if (!subFile) {
        // The rows are raw pointers to nodes of the root's tree, so they are dropped before the
        // root.
        items.clear();
        root.reset();
        return;
    }
    // Keeping the root for the same subfile keeps its nodes' expansion across rebuilds.
    if (!root || root->rootSubFile() != subFile) {
        items.clear();
        root = std::make_unique<TLDLineTree>(subFile);
    }
    root->refreshChildren(false);
    items.clear();
    if (root->expanded)
        collectRows(root.get());
}

// A node comes before its descendants, and a collapsed node adds just itself. With A expanded over
// A1 and A2, followed by B, the rows are A, A1, A2, B. The root is not a row.
void TSrcWinNodeList::collectRows(TLDLineTree* node) {
    for (TLDLineTree* c : node->children) {
        items.push_back(c);
        if (c->expanded)
            collectRows(c);
    }
}

void TSrcWinNodeList::drawRows(TSrcWinRunWriter& writer, int first, int count, int indentStep, int visibilityStamp,
                               const TLDSubFile* nest) {
    TSrcWinTextBatch& b = *writer.batch();
    const int lineHeight = writer.lineHeight();
    // Uses the unclamped first, so rows before 0 still count: first -2 and count 5 write rows 0 to
    // 2.
    const int end = std::min(first + count, int(items.size()));
    for (int i = std::max(first, 0); i < end; ++i) {
        TLDLineTree* node = items[size_t(i)];
        b.penX = b.lineStart + float(indentStep * node->depth);
        if (node->line) {
            if (node->isShownHidden(visibilityStamp, nest)) {
                b.currentColour = guiDrawColor("LDrawHL_hidden");
                b.hasColour = true;
                // With run colours off, the writer gives runs the batch's current colour instead
                // of their style's, so the whole row takes the hidden colour. The flag must be set
                // back for the following rows.
                writer.useRunColours = false;
                node->line->writeSourceRunsWithPrefix(writer);
                writer.useRunColours = true;
            } else {
                node->line->writeSourceRunsWithPrefix(writer);
            }
        }
        // Done for a node without a line too, so that later rows stay on their grid position.
        b.penY += float(lineHeight);
        b.penX = b.lineStart;
    }
}

// ---- TSrcWinLineView

TSrcWinLineView::TSrcWinLineView(TSrcWinOwner* owner_) : owner(owner_) {}

TSrcWinLineView::~TSrcWinLineView() = default;

bool TSrcWinLineView::drawSelection(TDrawList& list, const TRect& textRect, int indentStep) {
    (void)list;
    (void)textRect;
    (void)indentStep;
    // The base draws nothing and just settles the pending request.
    selectionDirty = false;
    return false;
}

void TSrcWinLineView::rebuildRows() {
    rows.setRoot(rootSubFile());
    rowsDirty = false;
    // -1 keeps the scroll position, which is clamped if the list became shorter.
    vScroll.setRange(rows.count(), -1);
}

void TSrcWinLineView::ensureRows() {
    // Under a hold the rows stay stale and rowsDirty stays set, so the first call after the hold
    // ends does the rebuild.
    if (rowsDirty && rebuildHold == 0)
        rebuildRows();
}

int TSrcWinLineView::rowCount() {
    ensureRows();
    return rows.count();
}

TLDLineTree* TSrcWinLineView::getRow(int index) {
    ensureRows();
    if (index < 0 || index >= rows.count())
        return nullptr;
    return rows.items[size_t(index)];
}

int TSrcWinLineView::rowIndexOf(const TLDLineTree* node) {
    ensureRows();
    if (!node)
        return -1;
    auto it = std::find(rows.items.begin(), rows.items.end(), node);
    return it == rows.items.end() ? -1 : int(it - rows.items.begin());
}

TLDLineTree* TSrcWinLineView::childFor(const TLDLineTree* node, const TLDLineBase* line) {
    if (!node)
        return nullptr;
    for (TLDLineTree* c : node->children)
        if (c->line == line)
            return c;
    return nullptr;
}

int TSrcWinLineView::visibleRowCount() {
    ensureRows();
    const int first = vScroll.position();
    return std::max(0, std::min(vScroll.page(), rows.count() - first));
}

bool TSrcWinLineView::layout(const TRect& textRect, int vBarX, int hBarY, int barThickness, int margin,
                             int rowHeight_, int charWidth_) {
    ensureRows();
    // At least 1, because both sizes are divisors here and in zoneAt.
    rowHeight = std::max(rowHeight_, 1);
    charWidth = std::max(charWidth_, 1);
    // Whole rows only: height 400, margin 4 and row height 16 give 396 / 16 = 24.
    const int page = std::max((textRect.h - margin) / rowHeight, 0);
    vScroll.init(false, vBarX, textRect.y, barThickness, textRect.h, rows.count(), page);
    const int columns = std::max((textRect.w - margin) / charWidth, 0);
    const int defWidth = owner ? owner->defHorWidth() : 0;
    // Taking the larger width as total means the bar does not scroll once the window shows the set
    // width. 80 columns of 256 leave positions 0 to 176.
    hScroll.init(true, textRect.x, hBarY, barThickness, textRect.w, std::max(defWidth, columns), columns);
    return page > 0;
}

void TSrcWinLineView::rowRect(int row, int indentStep, const TRect& textRect, TRect& out) {
    const TLDLineTree* node = getRow(row);
    const int depth = node ? node->depth : 0;
    // Stops at 0, so a row scrolled to the left starts at the text area's edge. Depth 3, step 16,
    // position 4, character width 8: 48 - 32 = 16.
    const int offset = std::max(depth * indentStep - hScroll.position() * charWidth, 0);
    // Grows the row by 2 pixels at the left, top and right; the bottom stays on the row's edge.
    out = TRect(textRect.x + offset - 2, textRect.y + (row - vScroll.position()) * rowHeight - 2,
                textRect.w - offset + 4, rowHeight + 2);
}

int TSrcWinLineView::zoneAt(int y, bool withSides, int& sub) {
    ensureRows();
    const int count = rows.count();
    sub = 0;
    if (!withSides) {
        if (y < 0 || y >= std::min(vScroll.page(), count) * rowHeight)
            return -1;
        sub = y % rowHeight;
        return y / rowHeight + vScroll.position();
    }
    // A negative y is handled apart because integer division would round it toward zero; it stands
    // for the first visible row.
    int row = y < 0 ? vScroll.position() : y / rowHeight + vScroll.position();
    row = std::clamp(row, 0, count);
    if (row == count) {
        sub = 1;
        // The zone past the last row: with 5 rows it is 16, while row 4 uses 12, 13 and 14 for
        // before, into and after.
        return 3 * count + 1;
    }
    int side = 0;
    const int within = y < 0 ? 0 : y % rowHeight;
    if (!insertSide(rows.items[size_t(row)], within, side))
        return -1;
    sub = side + 1;
    return 3 * row + 1 + side;
}

bool TSrcWinLineView::scrollBarHit(int x, int y, int& code) const {
    if (vScroll.scrolls()) {
        const int part = vScroll.hitTest(x, y);
        if (part != scrollPartNone) {
            code = part;
            return true;
        }
    }
    if (hScroll.scrolls()) {
        const int part = hScroll.hitTest(x, y);
        if (part != scrollPartNone) {
            // Vertical parts keep codes 1 to 3 and horizontal ones become 11 to 13, which
            // scrollBarPartRect takes apart again.
            code = part + horizontalBarOffset;
            return true;
        }
    }
    return false;
}

void TSrcWinLineView::scrollBarPartRect(int code, TRect& out) const {
    if (code > 9)
        hScroll.getPartRect(code - horizontalBarOffset, out);
    else
        vScroll.getPartRect(code, out);
}

bool TSrcWinLineView::scrollBarMouse(TGuiMouseEvent& e, bool& dragging) {
    bool vDrag = false;
    bool hDrag = false;
    bool changed = vScroll.mouseEvent(e, &vDrag, 0, 0);
    // The vertical bar goes first, and a press or drag it handled does not reach the horizontal
    // one. The call stands left of || so that it runs even when changed is already true.
    if (!e.handled)
        changed = hScroll.mouseEvent(e, &hDrag, 0, 0) || changed;
    dragging = vDrag || hDrag;
    return changed;
}

bool TSrcWinLineView::toggleRow(int row, TGuiMouseEvent* e) {
    (void)e;
    TLDLineTree* node = getRow(row);
    if (!node || !node->canExpand())
        return false;
    node->setExpanded(!node->expanded);
    // The rows are not rebuilt here; the next ensureRows() does it, after which indices below this
    // row may differ.
    rowsDirty = true;
    refresh();
    return true;
}

int TSrcWinLineView::buildZones(std::vector<TRowButton>& buttons, const TRect& textRect, int indentStep,
                                int buttonSize) {
    buttons.clear();
    // Must come before the position is read, since a rebuild can lower it.
    ensureRows();
    const int first = vScroll.position();
    const int n = visibleRowCount();
    const int shift = hScroll.position() * charWidth;
    for (int i = 0; i < n; ++i) {
        const TLDLineTree* node = rows.items[size_t(first + i)];
        if (!node->canExpand())
            continue;
        // One indent step left of the row's text. Depth 2, step 16 and a shift of 8 put the button
        // 8 pixels into the text area.
        const int x = textRect.x + indentStep * (node->depth - 1) - shift;
        if (x < textRect.x || x >= textRect.x + textRect.w)
            continue;
        TRowButton b;
        b.row = first + i;
        b.x = x;
        b.expanded = node->expanded;
        b.rect = TRect(x, textRect.y + i * rowHeight + (rowHeight - buttonSize) / 2, buttonSize, buttonSize);
        buttons.push_back(b);
    }
    return int(buttons.size());
}

const char* TSrcWinLineView::buttonHint(const TLDLineTree* node) {
    if (!node || !node->canExpand())
        return "";
    return node->expanded ? "Collapse subfile lines" : "Expand subfile lines";
}

TLDLineTree* TSrcWinLineView::firstSelectedRow() {
    const int n = rowCount();
    for (int i = 0; i < n; ++i)
        if (isRowSelected(i))
            return rows.items[size_t(i)];
    return nullptr;
}

TLDLineTree* TSrcWinLineView::findRowForPath(const TLinePath& path) {
    ensureRows();
    TLDLineTree* node = rows.root.get();
    if (!node || path.empty())
        return nullptr;
    bool expandedAny = false;
    for (size_t k = 0; k < path.size(); ++k) {
        node = childFor(node, path[k]);
        if (!node)
            break;
        // The nodes on the way are opened but the last is left as it is. If a later step finds no
        // child, the expansions made so far remain.
        if (k + 1 < path.size() && !node->expanded && node->setExpanded(true))
            expandedAny = true;
    }
    if (expandedAny) {
        rowsDirty = true;
        refresh();
    }
    return node;
}

// A path of one line, so it searches the root's direct children and expands nothing.
TLDLineTree* TSrcWinLineView::findRowForLine(TLDLineBase* line) { return findRowForPath(TLinePath{line}); }

int TSrcWinLineView::findVisibleRow(const TLinePath& path) {
    ensureRows();
    TLDLineTree* node = rows.root.get();
    if (!node || path.empty())
        return -1;
    for (size_t k = 0; k < path.size(); ++k) {
        if (!node->expanded)
            return -1;
        node = childFor(node, path[k]);
        if (!node)
            return -1;
    }
    // The nodes can be ahead of the row list while a hold is on, so the list has the last word.
    return rowIndexOf(node);
}

bool TSrcWinLineView::scrollToRows(TLDLineTree* a, TLDLineTree* b) {
    ensureRows();
    vScroll.setRange(rows.count(), -1);
    int ia = rowIndexOf(a);
    int ib = b ? rowIndexOf(b) : ia;
    // If one end is not a row, the other stands in for both.
    if (ia < 0)
        ia = ib;
    if (ib < 0)
        ib = ia;
    if (ia < 0)
        return false;
    const int low = std::min(ia, ib);
    const int high = std::max(ia, ib);
    const int n = high - low + 1;
    const int page = vScroll.page();
    const int first = vScroll.position();
    int target = low;
    if (n <= page) {
        if (low >= first && high < first + page)
            return false;
        // Centres a range that fits: rows 40 to 43 with page 20 give 40 - 16 / 2 = 32. A longer
        // range puts its first row on top. scrollTo clamps a target outside the range.
        target = low - (page - n) / 2;
    }
    if (!vScroll.scrollTo(target, false, false))
        return false;
    refresh();
    return true;
}

// Puts the row on top as far as the range allows: row 95 of 100 with page 20 ends at position 80.
bool TSrcWinLineView::scrollToRow(int row) {
    vScroll.setRange(rowCount(), -1);
    if (!vScroll.scrollTo(row, false, false))
        return false;
    refresh();
    return true;
}

bool TSrcWinLineView::stepRowsVisible(int newStep, int oldStep) {
    if (rowsDirty)
        return false;
    const int lo = std::min(newStep, oldStep);
    const int hi = std::max(newStep, oldStep);
    const int first = vScroll.position();
    const int n = visibleRowCount();
    for (int i = 0; i < n; ++i) {
        const int step = rows.items[size_t(first + i)]->step;
        // Relies on the rows being in ascending step order.
        if (step > hi)
            break;
        if (step == lo || step == hi) {
            if (owner) {
                owner->flagStepBandRedraw();
                owner->redraw();
            }
            return true;
        }
    }
    return false;
}

void TSrcWinLineView::refresh() {
    if (owner)
        owner->redraw();
}

bool TSrcWinLineView::addSelectionQuads(TDrawList& list, const TRect& textRect, int indentStep, TDrawColor colour) {
    const int first = vScroll.position();
    const int n = visibleRowCount();
    bool any = false;
    bool open = false;
    TRect run;
    auto closeRun = [&]() {
        if (open && run.w > 0 && run.h > 0)
            list.addRect(run, colour);
        open = false;
    };
    for (int i = 0; i < n; ++i) {
        const int row = first + i;
        if (!isRowSelected(row)) {
            closeRun();
            continue;
        }
        any = true;
        TRect r;
        rowRect(row, indentStep, textRect, r);
        // Neighbouring row rectangles overlap by 2 pixels, which a translucent colour would show
        // as a darker strip, so rows with the same left edge share one quad.
        if (open && r.x == run.x) {
            run.h = r.y + rowHeight - run.y;
            continue;
        }
        closeRun();
        run = r;
        open = true;
    }
    // Emits the run still open after the last visible row.
    closeRun();
    return any;
}

void TSrcWinLineView::drawText(TSrcWinRunWriter& writer, int indentStep, const TLDSubFile* nest) {
    ensureRows();
    TSrcWinTextBatch& b = *writer.batch();
    // Scrolling right moves the line start left of 0: position 4 at width 8 gives -32. penY is
    // left as the caller set it.
    b.lineStart = float(-hScroll.position() * charWidth);
    b.penX = b.lineStart;
    rows.drawRows(writer, vScroll.position(), visibleRowCount(), indentStep, visibilityStamp(), nest);
}
