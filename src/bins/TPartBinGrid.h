// One level of a part bin view: a group shown as a grid of cells. It keeps a cell per item,
// its own display filter deciding which cells are shown, lays the shown cells out in rows of
// the window's column count (a level below the view's first one starts with the up cell),
// maps grid positions to cell codes and draws the visible cells.
//
// Cell codes: -1 nothing, 0 the up cell, 1 + 10 x shown index + region for a cell's region.
//
// Threads: GUI thread.
#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "app/TNotifyHub.h"
#include "bins/TPartBinCells.h"
#include "bins/TPartBinDisplayFilter.h"

class TPartBinGroup;
class TPartBinView;
class TPartBinWindow;
class TScrollState;

class TPartBinGroupGrid : public TNotifyClient {
public:
    TPartBinGroupGrid(TPartBinView& view, TPartBinGroup& group);
    ~TPartBinGroupGrid() override;

    void onNotify(TAppNotification* msg) override;
    // The search group's grid shows nothing while its filter text is empty.
    bool showsWithoutFilter() const;
    // Rebuilds, refilters and lays out as needed.
    void update();
    int shownCount() const { return allShown_ ? int(cells_.size()) : int(shownCells_.size()); }
    TPartBinCellBase* shownCell(int index) const;
    int indexOfCell(const TPartBinCellBase* cell) const;
    TPartBinCellBase* cellOfItem(const TPartBinItemBase* item);
    int cellCount() const { return int(cells_.size()); }
    bool allShown() const { return allShown_; }
    const std::vector<TPartBinCellBase*>& shownCells() const { return shownCells_; }

    void setActive(bool on);
    bool active() const { return active_; }
    // Every cell lets go of its renderer.
    void release();
    bool isRoot() const;
    int columns() const { return columns_; }
    int slotCount() const { return slotCount_; }
    // Whether the first visible position shows the up cell.
    bool upCellShown(int firstRow) const;

    int hitTest(int x, int y, int column, int row, bool swapped);
    bool codeToPosition(int code, bool swapped, int& column, int& row);
    TString getHint(int code);
    bool activateCode(int code, bool insert);
    bool insertCode(int code);
    // Scrolls so that the cell's row is at the top where possible; false when nothing moved.
    bool scrollToCell(const TPartBinCellBase* cell, TScrollState& scroll);
    // Answers whether a cell wants another frame.
    bool drawPreviews(TDrawList& list, bool swapped);
    // Whether the frame being drawn has time left to set another thumbnail up.
    bool mayStartThumb() const;
    void drawFrames(TDrawList& list, int hotCode, bool swapped);

    TPartBinGroup& group() const { return group_; }
    TPartBinView& view() const { return view_; }
    TPartBinWindow& window() const;
    TPartBinDisplayFilter& filter() { return filter_; }
    // Forces a rebuild of the cells at the next update.
    void contentChanged() { seenContentVersion_ = -1; }
    void invalidateLayout() { layoutDirty_ = true; }

private:
    void rebuildCells();
    void refilter();
    void layout();
    // fn(cell or null for the up cell, shown index, rectangle) for each visible position.
    template <class Fn>
    void forVisible(bool swapped, Fn fn);

    TPartBinView& view_;
    TPartBinGroup& group_;
    TPartBinDisplayFilter filter_;
    std::vector<std::unique_ptr<TPartBinCellBase>> cells_;
    std::vector<TPartBinCellBase*> shownCells_;
    int seenContentVersion_ = -1;
    int seenFilterCount_ = -1;
    int restoreRow_ = -1;
    int columns_ = 0;
    int slotCount_ = 0;
    bool active_ = false;
    bool allShown_ = true;
    bool layoutDirty_ = true;
    std::chrono::steady_clock::time_point frameStart_;
};
