/*
 * Lays the items of a part bin group out as a scrolled grid of cells, and translates between
 * window positions, cells and hit codes. Work runs in stages under update(): items become cells,
 * the filter picks the shown ones, and the layout sets the columns and the scroll range. Drawing
 * uses the result of the last update() and does not refresh it. The scroll state belongs to the
 * window, so a deactivated grid stores its first row for its return. In a grid that is not the
 * root, slot 0 is the up cell and items start at slot 1.
 */
#include "bins/TPartBinGrid.h"

#include <algorithm>

#include "app/TAction.h"
#include "app/TActionRegistry.h"
#include "app/TAppNotification.h"
#include "app/TEnvironmentManager.h"
#include "bins/TBinNotifications.h"
#include "bins/TPartBin.h"
#include "bins/TPartBinGroup.h"
#include "bins/TPartBinItem.h"
#include "bins/TPartBinWindow.h"
#include "edit/TEditManager.h"
#include "edit/TWorkPart.h"
#include "foundation/TNotifyKinds.h"
#include "gui/TGuiDrawHelpers.h"
#include "gui/TGuiTemplateManager.h"
#include "render/texture/TTexture.h"

namespace {

TRect grown(const TRect& r, int d) { return TRect(r.x - d, r.y - d, r.w + 2 * d, r.h + 2 * d); }

}  // namespace

TPartBinGroupGrid::TPartBinGroupGrid(TPartBinView& view, TPartBinGroup& group) : view_(view), group_(group) {
    if (TPartBinDisplayFilterSettings* global = globalDisplayFilterSettings())
        filter_.settings = *global;
    filter_.rebuild();
    // onNotify has one branch for each of these two kinds; a further kind needs a subscription
    // here and a branch there.
    subscribe(nkPartBinGroup);
    subscribe(nkPartBinWindowFlags);
}

// The cells refer back to this grid, so they go here, before the filter and the other members are
// destroyed.
TPartBinGroupGrid::~TPartBinGroupGrid() {
    view_.window().forgetGrid(this);
    cells_.clear();
}

TPartBinWindow& TPartBinGroupGrid::window() const { return view_.window(); }

// A search group has no cells to show until a filter text is typed; refilter hands this answer to
// the cells.
bool TPartBinGroupGrid::showsWithoutFilter() const { return group_.kind() != gkSearch; }

bool TPartBinGroupGrid::isRoot() const { return view_.depth() > 0 && view_.grid(0) == this; }

// index counts shown cells. While allShown_ holds, shownCells_ stays empty and cells_ is used
// directly. Null when out of range.
TPartBinCellBase* TPartBinGroupGrid::shownCell(int index) const {
    if (index < 0)
        return nullptr;
    if (allShown_)
        return index < int(cells_.size()) ? cells_[size_t(index)].get() : nullptr;
    return index < int(shownCells_.size()) ? shownCells_[size_t(index)] : nullptr;
}

int TPartBinGroupGrid::indexOfCell(const TPartBinCellBase* cell) const {
    for (size_t i = 0; i < cells_.size(); ++i)
        if (cells_[i].get() == cell)
            return int(i);
    return -1;
}

TPartBinCellBase* TPartBinGroupGrid::cellOfItem(const TPartBinItemBase* item) {
    update();
    for (auto& c : cells_)
        if (c->item() == item)
            return c.get();
    return nullptr;
}

// The order matters: rebuildCells resets the seen filter count, which forces refilter, and
// refilter marks the layout dirty.
void TPartBinGroupGrid::update() {
    if (group_.contentVersion != seenContentVersion_)
        rebuildCells();
    if (filter_.changeCount != seenFilterCount_)
        refilter();
    if (layoutDirty_)
        layout();
}

void TPartBinGroupGrid::rebuildCells() {
    cells_.clear();
    // These point to the cells just destroyed, so they must go too.
    shownCells_.clear();
    if (group_.pendingSync)
        group_.runPendingSync();
    for (int i = 0; i < group_.count(); ++i)
        if (TPartBinItemBase* item = group_.itemAt(i))
            if (std::unique_ptr<TPartBinCellBase> cell = item->createCell(*this))
                cells_.push_back(std::move(cell));
    allShown_ = true;
    seenFilterCount_ = -1;
    seenContentVersion_ = group_.contentVersion;
    layoutDirty_ = true;
}

// shownCells_ is filled only from the first hidden cell on. With five cells and cell 2 hidden,
// cells 0 and 1 are copied at that point, and 3 and 4 are appended as the loop reaches them.
void TPartBinGroupGrid::refilter() {
    shownCells_.clear();
    allShown_ = true;
    const bool d = showsWithoutFilter();
    const TPartBinDisplayFilter* f = filter_.text().isEmpty() ? nullptr : &filter_;
    for (size_t i = 0; i < cells_.size(); ++i) {
        const bool visible = cells_[i]->isVisible(f, d);
        if (allShown_) {
            if (visible)
                continue;
            allShown_ = false;
            for (size_t j = 0; j < i; ++j)
                shownCells_.push_back(cells_[j].get());
        } else if (visible) {
            shownCells_.push_back(cells_[i].get());
        }
    }
    seenFilterCount_ = filter_.changeCount;
    layoutDirty_ = true;
}

void TPartBinGroupGrid::layout() {
    TPartBinWindow& w = window();
    columns_ = std::max(1, w.gridColumns());
    slotCount_ = shownCount() + (isRoot() ? 0 : 1);
    // Rounds up: 10 shown cells plus the up cell in 4 columns give (11 + 3) / 4 = 3 lines.
    const int lines = (slotCount_ + columns_ - 1) / columns_;
    w.scroll().setRange(lines, restoreRow_);
    w.scroll().update();
    restoreRow_ = -1;
    seenFilterCount_ = filter_.changeCount;
    layoutDirty_ = false;
}

// With several columns the up cell keeps the first place while the grid scrolls and then covers
// the item there; with one column it scrolls away, since it would take a whole line.
bool TPartBinGroupGrid::upCellShown(int firstRow) const { return !isRoot() && (firstRow == 0 || columns_ > 1); }

// Returns -1 for nothing, 0 for the up cell, else 1 + 10 * index + region. Index 3 with region 2
// gives 33, and (33 - 1) / 10 and (33 - 1) % 10 give them back, so a region must stay within 0 to
// 9.
int TPartBinGroupGrid::hitTest(int x, int y, int column, int row, bool swapped) {
    update();
    const int first = window().firstRow();
    const int up = isRoot() ? 0 : 1;
    if (swapped)
        std::swap(column, row);
    if (column == 0 && row == 0 && upCellShown(first))
        return 0;
    const int index = (row + first) * columns_ + column - up;
    if (index < 0 || index >= slotCount_ - up)
        return -1;
    TPartBinCellBase* cell = shownCell(index);
    if (!cell)
        return -1;
    const TRect r = swapped ? window().getCellRect(row, column) : window().getCellRect(column, row);
    return 1 + 10 * index + cell->hitRegion(x, y, r);
}

bool TPartBinGroupGrid::codeToPosition(int code, bool swapped, int& column, int& row) {
    if (code < 0)
        return false;
    if (code == 0) {
        column = row = 0;
        return true;
    }
    // The window's current column count, not the one of the last layout.
    update();
    // Code 33 in a 4-column grid with an up cell, scrolled to the top: 3 + 1 - 0 = 4, so column 0,
    // row 1. Cells above the first visible row give a negative index and no position; cells below
    // the last visible one still get a position.
    const int index = (code - 1) / 10 + (isRoot() ? 0 : 1) - std::max(columns_, 1) * window().firstRow();
    if (index < 0)
        return false;
    column = index % std::max(columns_, 1);
    row = index / std::max(columns_, 1);
    if (swapped)
        std::swap(column, row);
    return true;
}

TString TPartBinGroupGrid::getHint(int code) {
    if (code == 0) {
        TString s;
        if (TEnvironmentManager* env = environmentManager())
            if (TAction* a = env->actionRegistry().findAction(TString("partBinWin_groupUp")))
                a->getHintWithHotKey(s, true, false);
        return s;
    }
    if (code > 0)
        if (TPartBinCellBase* cell = shownCell((code - 1) / 10))
            return cell->getHint((code - 1) % 10);
    return TString();
}

bool TPartBinGroupGrid::activateCode(int code, bool insert) {
    if (code == 0)
        return view_.truncate(-1, true);
    if (code > 0)
        if (TPartBinCellBase* cell = shownCell((code - 1) / 10))
            return cell->activate((code - 1) % 10, insert);
    return false;
}

bool TPartBinGroupGrid::insertCode(int code) {
    if (code <= 0)
        return false;
    TPartBinCellBase* cell = shownCell((code - 1) / 10);
    return cell && cell->insert();
}

bool TPartBinGroupGrid::scrollToCell(const TPartBinCellBase* cell, TScrollState& scroll) {
    update();
    if (!cell || !cell->passesFilter())
        return false;
    // The place among the shown cells: the layout counts those.
    int index = -1;
    for (int i = 0; i < shownCount(); ++i)
        if (shownCell(i) == cell) {
            index = i;
            break;
        }
    if (index < 0)
        return false;
    const int up = isRoot() ? 0 : 1;
    const int cols = std::max(columns_, 1);
    const int row = (index + up) / cols;
    const int visible = window().visibleLines();
    int target;
    if (row > scroll.maxPosition()) {
        target = scroll.maxPosition();
    } else {
        target = row;
        // In column 0 the up cell would cover the item on the first line, so the row above is put
        // there instead. With 4 columns, item 7 is in slot 8, row 2, and the target is 1.
        if (visible > 1 && up && (index + up) % cols == 0)
            --target;
    }
    // A row that fits on the first page is shown from the very top.
    if (target < visible && row < visible)
        target = 0;
    return scroll.scrollTo(std::max(target, 0), false, false);
}

// Calls fn for each visible slot, with a null cell and index -1 for the up cell, which replaces
// whatever item falls on the first slot. swapped exchanges column and row only for the window's
// rectangle; the slots are still counted line by line.
template <class Fn>
void TPartBinGroupGrid::forVisible(bool swapped, Fn fn) {
    TPartBinWindow& w = window();
    const int first = w.firstRow();
    const int cols = std::max(columns_, 1);
    const int start = first * cols;
    const int end = std::min(slotCount_, cols * (first + w.visibleLines()));
    const int up = isRoot() ? 0 : 1;
    for (int pos = start; pos < end; ++pos) {
        const int local = pos - start;
        int c = local % cols, r = local / cols;
        if (swapped)
            std::swap(c, r);
        const TRect rect = w.getCellRect(c, r);
        if (pos == start && upCellShown(first)) {
            fn(nullptr, -1, rect);
            continue;
        }
        const int index = pos - up;
        if (TPartBinCellBase* cell = shownCell(index))
            fn(cell, index, rect);
    }
}

// The time is shared by all cells of one drawPreviews pass, which restarts it.
bool TPartBinGroupGrid::mayStartThumb() const {
    // A quarter of a frame at 60 Hz goes to setting thumbnails up (resolving a part name may
    // wait for the library's lock while the workers load).
    return std::chrono::steady_clock::now() - frameStart_ < std::chrono::microseconds(4000);
}

bool TPartBinGroupGrid::drawPreviews(TDrawList& list, bool swapped) {
    frameStart_ = std::chrono::steady_clock::now();
    bool redraw = false;
    forVisible(swapped, [&](TPartBinCellBase* cell, int, const TRect& rect) {
        if (cell)
            cell->draw(list, rect, redraw);
    });
    return redraw;
}

void TPartBinGroupGrid::drawFrames(TDrawList& list, int hotCode, bool swapped) {
    TPartBin* bin = window().bin();
    const bool tracking = bin && bin->isHotTracking();
    forVisible(swapped, [&](TPartBinCellBase* cell, int index, const TRect& rect) {
        if (!cell) {
            if (TTexture* t = bin ? bin->image(giPartBinUp) : nullptr) {
                TDrawTexture tex;
                tex.picture = t;
                list.addTexturedQuad(TRect(rect.x + 6, rect.y + 6, rect.w - 12, rect.h - 12), 0, 0, t->uMax(),
                                     t->vMax(), tex);
            }
            if (tracking && hotCode == 0)
                partBinLineLoop(list, grown(rect, 4), guiDrawColor("partBin_itemHot"));
            return;
        }
        const bool hot = hotCode > 0 && (hotCode - 1) / 10 == index;
        cell->drawOverlay(list, rect, hot);
        if (hot && tracking)
            cell->drawHot(list, rect, (hotCode - 1) % 10);
        // The current frame lies 5 pixels out and the hot one of the up cell 4.
        const TPartBinItemBase* item = cell->item();
        if (item && item->isCurrent())
            partBinLineLoop(list, grown(rect, 5), guiDrawColor("partBin_itemSel"));
    });
}

void TPartBinGroupGrid::setActive(bool on) {
    if (on == active_)
        return;
    if (on) {
        active_ = true;
        layoutDirty_ = true;
        return;
    }
    // Read while the window's scroll state still belongs to this grid; the first layout after
    // activation hands it to setRange.
    restoreRow_ = window().firstRow();
    release();
    active_ = false;
}

void TPartBinGroupGrid::release() {
    for (auto& c : cells_)
        c->releaseRenderer();
}

void TPartBinGroupGrid::onNotify(TAppNotification* msg) {
    TPartBinWindow& w = window();
    const bool onScreen = w.currentView().top() == this;
    if (msg->kind() == nkPartBinWindowFlags) {
        auto* n = notificationCast<TPartBinWindowNotification>(msg);
        if (n && n->payload().window == &w && onScreen)
            w.invalidate();
    } else if (msg->kind() == nkPartBinGroup) {
        auto* n = notificationCast<TPartBinGroupNotification>(msg);
        if (n && onScreen && n->payload().group == &group_) {
            // Forces a rebuild in the next update() even if contentVersion has not moved. A grid
            // off screen skips this and notices a change by comparing contentVersion in its next
            // update().
            seenContentVersion_ = -1;
            w.setContentChanged();
            w.invalidate();
        }
    }
}
