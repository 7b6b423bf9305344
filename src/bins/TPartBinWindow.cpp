/*
 * Shows the part bin in a dockable window with tabs, a filter box, a grid of cells and a scroll
 * bar, and turns mouse and key input into actions on the current view. Changes only mark the
 * layout as pending; the next draw or mouse event computes the rectangles that drawing and hit
 * testing share. While the bin is syncing, a waiting text is shown and input is refused. A sync
 * replaces the groups, so the views' paths are saved as text beforehand and restored afterwards.
 * The same texts go into the state file.
 */
#include "bins/TPartBinWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/TAction.h"
#include "app/TActionRegistry.h"
#include "app/TAppNotification.h"
#include "app/TEnvironmentManager.h"
#include "app/THotKeyGroup.h"
#include "bins/TBinNotifications.h"
#include "bins/TPartBin.h"
#include "bins/TPartBinGroup.h"
#include "bins/TPartBinItem.h"
#include "bins/TPartBinLibrary.h"
#include "foundation/TIniFile.h"
#include "foundation/TNotifyKinds.h"
#include "foundation/platform/FileSys.h"
#include "gui/TGuiDrawHelpers.h"
#include "gui/TGuiFontSet.h"
#include "gui/TGuiTemplateManager.h"
#include "ldraw/library/TLDrawManager.h"
#include "render/TGuiInputEvent.h"
#include "render/TGuiMouseEvent.h"
#include "render/font/TFontTexture.h"
#include "render/texture/TTexture.h"

namespace {

// The right and bottom edges are outside, so two tabs that touch cannot both be hit.
bool partBinWindowInside(const TRect& r, int x, int y) { return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h; }

// Turned a quarter turn to read from bottom to top: x is the left edge of the column the text
// fills (the glyphs' tops), bottom where the reading starts.
void addTextTurned(TDrawList& list, TGLText& text, int x, int bottom, TDrawColor color) {
    if (TFontTexture* f = text.font())
        list.addTextTurned(*f, text.currentGlyphs(), float(x + f->baseline()), float(bottom), color);
}


// Halves go up also below zero: 2.5 gives 3 and -2.5 gives -2.
int roundHalfUp(double v) { return int(std::floor(v + 0.5)); }

struct TSizeWH {
    int w, h;
};

// A missing or empty image counts as 16 by 16, so the layout still keeps room for its button.
TSizeWH imageSize(TTexture* t) {
    if (!t || t->imageWidth() <= 0)
        return TSizeWH{16, 16};
    return TSizeWH{t->imageWidth(), t->imageHeight()};
}

}  // namespace

TPartBinWindow::TPartBinWindow(TPartBin& bin, bool docked) : TGuiDockWindow(docked), bin_(&bin) {
    zoom_ = bin.defZoom;
    // Making the views reads bin_ through this window, so the bin has to be set before this call.
    setViewCount(viewCount);
    subscribe(nkPartBinList);
    subscribe(nkPartBinSyncDone);
}

// The views go while the rest of the window still exists, since they and their grids refer back to
// it. A bin that was detached before is not told.
TPartBinWindow::~TPartBinWindow() {
    activeGrid_ = nullptr;
    views_.clear();
    if (bin_)
        bin_->windowClosed(this);
}

// For a window that outlives its bin. Everything that refers to the groups is dropped first; from
// then on acceptsInput() is false and the methods that need the bin turn back.
void TPartBinWindow::detachBin() {
    activeGrid_ = hoveredGrid_ = nullptr;
    views_.clear();
    bin_ = nullptr;
}

// Drops the raw pointers to a grid. The argument is only compared, not followed.
void TPartBinWindow::forgetGrid(const TPartBinGroupGrid* grid) {
    if (activeGrid_ == grid)
        activeGrid_ = nullptr;
    if (hoveredGrid_ == grid)
        hoveredGrid_ = nullptr;
}

// The gate for input, path saving and normal drawing: it is shut without a bin, before the bin is
// ready and while a sync runs, in the foreground or the background.
bool TPartBinWindow::acceptsInput() const {
    return bin_ && bin_->ready() && bin_->syncState() != TPartBin::ssSyncing &&
           bin_->syncState() != TPartBin::ssBackground;
}

bool TPartBinWindow::hotTracking() const { return bin_ && bin_->isHotTracking(); }

int TPartBinWindow::fontSize() const {
    TFontTexture* f = bin_ ? bin_->face(gfBinViewNr) : nullptr;
    // The fixed sizes stand in while the font is not available, so the layout can still be
    // computed.
    return f ? f->pixelSize() : 18;
}

int TPartBinWindow::lineHeight() const {
    TFontTexture* f = bin_ ? bin_->face(gfBinViewNr) : nullptr;
    return f ? f->lineHeight() : 21;
}

int TPartBinWindow::getMinWidth() const {
    // With the fallback font size of 18 the side arrangement needs 142 pixels of width. Across the
    // tabs the limit is the narrowest tab, line height plus 4, times the number of views, plus 26
    // for the margins.
    return sideArrangement() ? fontSize() + 124 : (lineHeight() + 4) * viewCount + 26;
}

int TPartBinWindow::getMinHeight() const {
    return sideArrangement() ? (lineHeight() + 4) * viewCount + 26 : fontSize() + 124;
}

TDrawColor TPartBinWindow::clearColor() const { return guiDrawColor("partBin_BG"); }

// ---------------------------------------------------------------- views

void TPartBinWindow::setViewCount(int n) {
    while (int(views_.size()) > n) {
        // The grid goes with its view, so the pointer to it must go first.
        if (activeGrid_ && &activeGrid_->view() == views_.back().get())
            activeGrid_ = nullptr;
        views_.pop_back();
    }
    while (int(views_.size()) < n)
        views_.push_back(std::make_unique<TPartBinView>(*this, bin_ ? bin_->startGroup() : nullptr));
    // An index past the end falls back to the first view, or to -1 when no view is left.
    if (curView_ >= n)
        curView_ = n > 0 ? 0 : -1;
    invalidateLayout();
}

// Saves the views' paths or opens them again. While input is refused it does nothing, so paths
// saved earlier survive a sync.
void TPartBinWindow::viewPathsIO(bool restore) {
    if (!acceptsInput())
        return;
    if (!restore) {
        savedViewPaths_.clear();
        for (auto& v : views_)
            savedViewPaths_.add(v->getPathText());
        return;
    }
    // Setting a path destroys the view's old grids, the active one among them.
    activeGrid_ = nullptr;
    // A view without a saved path gets an empty text, for which setPathText() picks a group to
    // start with.
    for (size_t i = 0; i < views_.size(); ++i)
        views_[i]->setPathText(int(i) < savedViewPaths_.count() ? savedViewPaths_[int(i)] : TString());
    invalidateLayout();
}

bool TPartBinWindow::selectView(int i) {
    if (i < 0 || i == curView_ || i >= int(views_.size()))
        return false;
    curView_ = i;
    // The views share one scroll bar and one set of cell sizes, so a switch needs a new layout.
    layoutPending_ = true;
    invalidate();
    return true;
}

bool TPartBinWindow::setZoom(int value) {
    // Before the first layout there is no grid width yet, so it is estimated as layout() does for
    // tabs on top.
    const int gw = gridArea_.w > 0 ? gridArea_.w : bounds().w - 31;
    // Cells are kept from becoming narrower than 32 pixels. A grid 200 wide allows at most 6, so
    // asking for 9 gives 6.
    const int z = std::clamp(value, 1, std::max(1, gw / 32));
    if (z == zoom_)
        return false;
    zoom_ = z;
    invalidateLayout();
    invalidate();
    return true;
}

// Kinds 0 and 1 step back and forth with the tabs on top, 2 and 3 do so in the side arrangement, 4
// and 5 move by a page, 6 and 7 go to the start and the end. A step across the scroll direction
// changes nothing and returns false.
bool TPartBinWindow::scrollBy(int kind) {
    const bool side = sideArrangement();
    bool changed = false;
    switch (kind) {
        case 0:
        case 1:
            if (!side)
                changed = scroll_.scrollTo(kind == 0 ? -1 : 1, true, false);
            break;
        case 2:
        case 3:
            if (side)
                changed = scroll_.scrollTo(kind == 2 ? -1 : 1, true, false);
            break;
        case 4:
        case 5: {
            int page = scroll_.page();
            // One line of cells stays in sight from page to page: a page of 4 moves by 3.
            if (zoom_ > 1 && page > 1)
                --page;
            changed = scroll_.scrollTo(kind == 4 ? -page : page, true, false);
            break;
        }
        case 6:
            changed = scroll_.scrollTo(0, false, false);
            break;
        case 7:
            changed = scroll_.scrollTo(scroll_.maxPosition(), false, false);
            break;
        default:
            return false;
    }
    if (changed)
        invalidate();
    return changed;
}

void TPartBinWindow::applyFilterSettings(bool all, bool everyGroup, const TPartBinDisplayFilterSettings& settings) {
    for (int i = 0; i < int(views_.size()); ++i)
        if (all || i == curView_)
            views_[size_t(i)]->applyFilterSettings(everyGroup, settings);
}

bool TPartBinWindow::clearFilters(bool all) {
    bool changed = false;
    // Only views whose top group has a filter text count, so the result tells whether anything was
    // really cleared. The groups below the top keep their filters.
    for (int i = 0; i < int(views_.size()); ++i)
        if ((all || i == curView_) && views_[size_t(i)]->top() && !views_[size_t(i)]->top()->filter().text().isEmpty()) {
            views_[size_t(i)]->clearFilters(false);
            changed = true;
        }
    if (changed)
        invalidate();
    return changed;
}

bool TPartBinWindow::filterToAll() {
    TPartBinGroupGrid* g = currentView().top();
    if (!g)
        return false;
    // A copy is needed because the settings are also applied to the grid they come from.
    const TPartBinDisplayFilterSettings s = g->filter().settings;
    applyFilterSettings(true, true, s);
    return true;
}

bool TPartBinWindow::resetOrientation(bool all) {
    if (!bin_)
        return false;
    for (int i = 0; i < int(views_.size()); ++i)
        if (all || i == curView_)
            views_[size_t(i)]->setOrientation(bin_->defOri);
    return true;
}

// The current view is skipped, as it already has the orientation.
bool TPartBinWindow::orientationToAll() {
    const TMatrix m = currentView().orientation();
    for (auto& v : views_)
        if (v.get() != &currentView())
            v->setOrientation(m);
    return true;
}

bool TPartBinWindow::orientationToDefault() {
    if (!bin_)
        return false;
    // Changes the default only: open views keep their orientation, and views made later start with
    // this one.
    bin_->defOri = currentView().orientation();
    return true;
}

bool TPartBinWindow::insertHovered() {
    // The cell under the pointer now: the hover highlight is cleared by a click and kept only
    // while hot tracking is on, so it cannot stand for the pointer's place.
    TPartBinGroupGrid* g = currentView().top();
    // A negative position means that the pointer has left the window.
    if (!g || mouseX_ < 0 || mouseY_ < 0)
        return false;
    // hitTest() finds nothing while a layout is pending.
    if (layoutPending_)
        layout();
    const int code = hitTest(mouseX_, mouseY_);
    return code > 0 && g->insertCode(code);
}

bool TPartBinWindow::openFilterDialog() {
    const auto& dlg = partBinDisplayFilterDlg();
    // False when no dialog has been installed or the bin is busy.
    return dlg && acceptsInput() && dlg(*this);
}

bool TPartBinWindow::flipUnofficialLabel() {
    showUnOffLbl_ = !showUnOffLbl_;
    if (TNotifyHub* hub = notifyHub()) {
        TPartBinWindowNotice notice;
        notice.window = this;
        TPartBinWindowNotification msg(nkPartBinWindowFlags, notice);
        hub->post(msg);
    }
    invalidate();
    return true;
}

bool TPartBinWindow::findSubfile(TLDSubFile* subFile) {
    if (!subFile || !acceptsInput())
        return false;
    TEnvironmentManager* env = environmentManager();
    if (env)
        env->setBusyText(true, TString("Searching for selection in part bin tree, please wait."));
    TPartBinCellBase* cell = currentView().findSubfile(subFile);
    // The busy text is taken down before the result is looked at, so it also goes away when
    // nothing was found.
    if (env)
        env->setBusyText(false, TString());
    if (!cell)
        return false;
    // The search may have opened another group; scrolling needs up-to-date cell sizes.
    if (layoutPending_)
        layout();
    if (TPartBinGroupGrid* g = currentView().top())
        g->scrollToCell(cell, scroll_);
    invalidate();
    return true;
}

// Writes the rows that pass the current filter, separated by tabs. False when the dialog is
// cancelled or the file cannot be saved.
bool TPartBinWindow::exportGroup() {
    TPartBinGroupGrid* g = currentView().top();
    TEnvironmentManager* env = environmentManager();
    if (!g || !bin_ || !env)
        return false;
    TLDrawManager* manager = bin_->library() ? bin_->library()->manager() : nullptr;
    TStringList rows;
    // Without a library manager there is no colour table, and the colour names stay empty.
    partBinExportRows(g->group(), &g->filter(), u'\t', manager ? &manager->colors() : nullptr, rows);
    TString path = bin_->lastExportDir;
    if (!env->saveFileDialog(TString("Export current part bin group content."), TString(".tsv"), path))
        return false;
    // The folder is kept with its trailing backslash and offered next time: "D:\lists\a.tsv"
    // leaves "D:\lists\". A path without a backslash leaves the old folder in place.
    const int slash = path.findLast(u'\\');
    if (slash >= 0)
        bin_->lastExportDir = path.mid(0, slash + 1);
    return rows.saveToFile(path);
}

// ---------------------------------------------------------------- layout

bool TPartBinWindow::sideArrangement() const {
    // 2 forces the side arrangement and 0 decides by shape, where a square window still has its
    // tabs on top.
    return arrangement_ == 2 || (arrangement_ == 0 && bounds().h < bounds().w);
}

// Reaches the grids at each level of each view, not just the visible ones, so a group that is
// returned to later is laid out anew too.
void TPartBinWindow::invalidateLayout() {
    layoutPending_ = true;
    for (auto& v : views_) {
        v->bumpGeneration();
        for (int i = 0; i < v->depth(); ++i)
            v->grid(i)->invalidateLayout();
    }
}

// Computes the rectangles of tabs, buttons, filter box and grid, then the cells, then the scroll
// bar. The order matters: the cells need gridArea_, and the scroll bar needs the row or column
// count that calcCells() yields.
void TPartBinWindow::layout() {
    layoutPending_ = false;
    const int W = bounds().w, H = bounds().h;
    const int S = fontSize(), L = lineHeight(), n = viewCount;
    // A floating window keeps more room at the top than a docked one.
    const int T = docked() ? 8 : 24, F = docked() ? 0 : 16;
    const bool side = sideArrangement();
    const int avail = side ? H - F - 26 : W - 26;
    // The length of a tab lies between line height plus 4 and line height plus 16, as the space
    // allows. With a line height of 21 that is 25 to 37 pixels.
    const int t = std::min((L + 16) * n, std::max(avail, (L + 4) * n)) / n;
    const TSizeWH fb = imageSize(bin_ ? bin_->image(giPartBinDisplayFilter) : nullptr);
    const TSizeWH cb = imageSize(bin_ ? bin_->image(giPartBinDisplayFilterClear) : nullptr);
    if (!side) {
        for (int i = 0; i < n; ++i)
            tabRects_[i] = TRect(13 + t * i, T, t, S + 4);
        // J is the lower edge of the tabs, from which the rows below are measured. Docked with
        // font size 18 it is 8 + 18 + 4 = 30, so the caption is at 40, the filter row starts at 60
        // and the grid at 84.
        const int J = T + S + 4;
        captionY_ = J + 10;
        buttonRects_[0] = TRect(14, J + 30 + (24 - fb.h) / 2, fb.w, fb.h);
        buttonRects_[1] = TRect(W - 8 - cb.w - 6, J + 30 + (24 - cb.h) / 2, cb.w, cb.h);
        const int bx = buttonRects_[0].x + buttonRects_[0].w + 6;
        // The box takes what the two buttons leave between them, and nothing at all in a very
        // narrow window.
        filterBox_ = TRect(bx, buttonRects_[0].y, std::max(buttonRects_[1].x - 6 - bx, 0), buttonRects_[0].h);
        gridArea_ = TRect(8, J + 54, std::max(W - 31, 1), std::max(H - J - 61, 1));
    } else {
        // The tabs stack from the bottom upwards, the first one lowest, in the reading direction
        // of the turned texts.
        for (int i = 0; i < n; ++i)
            tabRects_[i] = TRect(8, (H - 13) - t * (i + 1), S + 4, t);
        captionY_ = S + 22;
        const int x = S + 42;
        // Here the clear button is at the top and the filter button at the bottom, which keeps
        // their order for a column read upwards.
        buttonRects_[1] = TRect(x + (24 - cb.w) / 2, F + 14, cb.w, cb.h);
        buttonRects_[0] = TRect(x + (24 - fb.w) / 2, H - 14 - fb.h, fb.w, fb.h);
        const int by = buttonRects_[1].y + buttonRects_[1].h + 6;
        filterBox_ = TRect(x, by, 24, std::max(buttonRects_[0].y - 6 - by, 0));
        gridArea_ = TRect(S + 66, T, std::max(W - S - 73, 1), std::max(H - T - 23, 1));
    }
    calcCells();
    const int total = scroll_.total();
    if (!side)
        scroll_.init(false, W - 23, gridArea_.y, 16, gridArea_.h, total, rows_);
    else
        scroll_.init(true, gridArea_.x, gridArea_.y + gridArea_.h, 16, gridArea_.w, total, columns_);
    // The grids are marked directly, since the window's invalidateLayout() would set
    // layoutPending_ again and the layout would never settle.
    for (auto& v : views_)
        for (int i = 0; i < v->depth(); ++i)
            v->grid(i)->invalidateLayout();
}

// The zoom is the number of cells across the scroll direction; the number along it is chosen so
// that the cells come out nearly square. With tabs on top, a grid of 200 by 250 and zoom 2 give
// cells 100 wide, 2.5 rounded up to 3 rows, and a height of 83.
void TPartBinWindow::calcCells() {
    const int gw = gridArea_.w, gh = gridArea_.h;
    // The zoom is limited again because the window may have become smaller since it was set.
    zoom_ = std::clamp(zoom_, 1, std::max(1, gw / 32));
    if (!sideArrangement()) {
        columns_ = zoom_;
        cellW_ = std::max(1, gw / columns_);
        rows_ = std::max(1, roundHalfUp(double(gh) / cellW_));
        cellH_ = std::max(1, gh / rows_);
    } else {
        rows_ = zoom_;
        cellH_ = std::max(1, gh / rows_);
        columns_ = std::max(1, roundHalfUp(double(gw) / cellH_));
        cellW_ = std::max(1, gw / columns_);
    }
    // Pixels that do not fill a cell are split between both sides, so the block of cells sits in
    // the middle. In a width of 203 with two cells of 101, the one spare pixel stays on the right.
    usedGrid_ = TRect(gridArea_.x + (gw % cellW_) / 2, gridArea_.y + (gh % cellH_) / 2, columns_ * cellW_,
                      rows_ * cellH_);
}

TRect TPartBinWindow::getCellRect(int column, int row) const {
    return TRect(column * cellW_ + usedGrid_.x, row * cellH_ + usedGrid_.y, cellW_, cellH_);
}

// An empty rectangle when there is no grid or the code has no place in it.
TRect TPartBinWindow::getItemRect(int code) {
    // After a zoom or resize the cells and the grid's columns are laid out anew first.
    if (layoutPending_)
        layout();
    TPartBinGroupGrid* g = currentView().top();
    int c = 0, r = 0;
    if (!g || !g->codeToPosition(code, sideArrangement(), c, r))
        return TRect();
    return getCellRect(c, r);
}

// Answers with a cell code of the top grid, from 0 up, or with a zone code for the tabs, the
// scroll bar, the buttons and the filter box. The tab strip is decided first: a point there that
// misses the tabs is hzNone without looking further.
int TPartBinWindow::hitTest(int x, int y) {
    // The stored rectangles no longer fit the window, so nothing is hit until the next layout().
    if (layoutPending_)
        return hzNone;
    const int W = bounds().w, H = bounds().h;
    const bool side = sideArrangement();
    auto tabAt = [&]() {
        for (int i = 0; i < viewCount; ++i)
            if (partBinWindowInside(tabRects_[i], x, y))
                return hzTabBase + i;
        return int(hzNone);
    };
    if (!side) {
        if (x < 8 || x >= W - 8)
            return hzNone;
        if (y < tabRects_[0].y + tabRects_[0].h)
            return tabAt();
    } else {
        if (y < 8 || y >= H - 8)
            return hzNone;
        if (x < tabRects_[0].x + tabRects_[0].w)
            return tabAt();
    }
    if (const int part = scroll_.hitTest(x, y); part != scrollPartNone)
        return hzScrollBase + part;
    // Tests usedGrid_ and not gridArea_, so that the division below gives a column and row that
    // exist.
    if (partBinWindowInside(usedGrid_, x, y)) {
        TPartBinGroupGrid* g = currentView().top();
        const int code = g ? g->hitTest(x, y, (x - usedGrid_.x) / cellW_, (y - usedGrid_.y) / cellH_, side) : -1;
        return code < 0 ? int(hzNone) : code;
    }
    if (partBinWindowInside(buttonRects_[0], x, y))
        return hzFilterButton;
    if (partBinWindowInside(buttonRects_[1], x, y))
        return hzClear;
    if (partBinWindowInside(filterBox_, x, y))
        return hzFilterBox;
    return hzNone;
}

TString TPartBinWindow::getZoneHint(int zone) {
    // The hint comes from the registered action together with its hot key; it is empty when there
    // is no such action.
    auto actionHint = [](const char* name) {
        TString s;
        if (TEnvironmentManager* env = environmentManager())
            if (TAction* a = env->actionRegistry().findAction(TString(name)))
                a->getHintWithHotKey(s, true, true);
        return s;
    };
    if (zone == hzNone)
        return TString();
    if (zone >= hzScrollBase - 4 && zone < hzScrollBase)
        return TString();
    if (zone > hzScrollBase && zone <= hzScrollBase + 4)
        return TString("Scroll parts in group.");
    if (zone == hzFilterBox)
        return TString("Current display filter text, type to change or click for advanced input.");
    // Cell codes are answered by the grid itself, which knows the items behind them.
    if (zone >= 0) {
        TPartBinGroupGrid* g = currentView().top();
        return g ? g->getHint(zone) : TString();
    }
    if (zone == hzFilterButton)
        return actionHint("partBinWin_filterOpen");
    if (zone == hzClear)
        return actionHint("partBinWin_filterClearCur");
    // The current view's own tab gets no hint, as clicking it does nothing.
    if (zone >= hzTabBase && zone < hzTabBase + viewCount && zone - hzTabBase != curView_) {
        const int i = zone - hzTabBase;
        char name[32];
        std::snprintf(name, sizeof name, "partBinWin_viewSel%i", i + 1);
        TString s = actionHint(name);
        // Without a hint from the action one is put together from the group shown there, such as
        // "Change current view to #2 (Bricks)."
        if (s.isEmpty()) {
            std::snprintf(name, sizeof name, "Change current view to #%i (", i + 1);
            s = TString(name);
            if (TPartBinGroupGrid* g = views_[size_t(i)]->top())
                s += g->group().caption.isEmpty() ? g->group().name() : g->group().caption;
            s += TString(").");
        }
        return s;
    }
    return TString();
}

// ---------------------------------------------------------------- drawing

void TPartBinWindow::refreshTexts(TPartBinGroupGrid* grid, bool gridChanged) {
    const int W = bounds().w, H = bounds().h;
    // The caption is rebuilt only when the grid or the content changed, since this runs with each
    // draw.
    if (gridChanged || firstDraw_ || contentChanged_) {
        TString cap;
        if (grid)
            cap = grid->group().caption.isEmpty() ? grid->group().name() : grid->group().caption;
        caption_.updateText(cap, bin_->face(gfBinViewCap));
        // The length the caption may take is the window's height when it is drawn turned.
        if (caption_.font())
            caption_.fitWidth(sideArrangement() ? H - 16 : W - 16);
        firstDraw_ = false;
        contentChanged_ = false;
    }
    // The filter's change counter shows edits cheaply; -1 stands for no grid. The text is compared
    // as well, for a change the counter does not show.
    const int gen = grid ? grid->filter().changeCount : -1;
    if (gridChanged || gen != filterGeneration_ || filterText_.text() != (grid ? grid->filter().caption() : TString())) {
        filterGeneration_ = gen;
        filterText_.updateText(grid ? grid->filter().caption() : TString(), bin_->face(gfPartBinSearch));
        if (filterText_.font())
            filterText_.fitWidth(std::max((sideArrangement() ? filterBox_.h : filterBox_.w) - 4, 8));
    }
}

// Draws the lines around and inside the window area, without texts and cell contents. It relies on
// the rectangles of the last layout().
void TPartBinWindow::drawFrame(TDrawList& list) {
    const int W = bounds().w, H = bounds().h;
    const TDrawColor mainLines = guiDrawColor("partBin_mainLines");
    const TDrawColor tabLines = guiDrawColor("partBin_disabledTabLines");
    const bool side = sideArrangement();
    auto line = [&](int x0, int y0, int x1, int y1, TDrawColor c) {
        list.addLine(float(x0), float(y0), float(x1), float(y1), c);
    };
    const TRect& cur = tabRects_[curView_];
    for (int i = 0; i < viewCount; ++i) {
        if (i == curView_)
            continue;
        const TRect& r = tabRects_[i];
        if (!side) {
            line(r.x, r.y, r.x + r.w, r.y, tabLines);
            // An inactive tab gets just its side turned away from the current tab: the left edge
            // before it, the right edge after it. Neighbours would otherwise draw their shared
            // edge twice.
            line(i < curView_ ? r.x : r.x + r.w, r.y, i < curView_ ? r.x : r.x + r.w, r.y + r.h, tabLines);
        } else {
            line(r.x, r.y, r.x, r.y + r.h, tabLines);
            line(r.x, i < curView_ ? r.y + r.h : r.y, r.x + r.w, i < curView_ ? r.y + r.h : r.y, tabLines);
        }
    }
    // The main line runs round the content and out around the current tab, leaving the tab open
    // towards the content.
    if (!side) {
        const int J = cur.y + cur.h;
        line(8, J, cur.x, J, mainLines);
        line(cur.x, J, cur.x, cur.y, mainLines);
        line(cur.x, cur.y, cur.x + cur.w, cur.y, mainLines);
        line(cur.x + cur.w, cur.y, cur.x + cur.w, J, mainLines);
        line(cur.x + cur.w, J, W - 8, J, mainLines);
        line(W - 8, J, W - 8, H - 8, mainLines);
        line(W - 8, H - 8, 8, H - 8, mainLines);
        line(8, H - 8, 8, J, mainLines);
        line(8, J + 30, W - 8, J + 30, mainLines);
        line(8, J + 54, W - 8, J + 54, mainLines);
        line(W - 23, J + 54, W - 23, H - 8, mainLines);
    } else {
        const int X = cur.x + cur.w;
        line(X, H - 8, X, cur.y + cur.h, mainLines);
        line(X, cur.y + cur.h, cur.x, cur.y + cur.h, mainLines);
        line(cur.x, cur.y + cur.h, cur.x, cur.y, mainLines);
        line(cur.x, cur.y, X, cur.y, mainLines);
        line(X, cur.y, X, 8, mainLines);
        line(X, 8, W - 8, 8, mainLines);
        line(W - 8, 8, W - 8, H - 8, mainLines);
        line(W - 8, H - 8, X, H - 8, mainLines);
        line(filterBox_.x - 2, 8, filterBox_.x - 2, H - 8, mainLines);
        line(gridArea_.x - 2, 8, gridArea_.x - 2, H - 8, mainLines);
        line(gridArea_.x - 2, gridArea_.y + gridArea_.h, W - 8, gridArea_.y + gridArea_.h, mainLines);
    }
    // Separators between the cells.
    for (int c = 1; c < columns_; ++c) {
        const int x = usedGrid_.x + c * cellW_;
        line(x, usedGrid_.y, x, usedGrid_.y + usedGrid_.h, tabLines);
    }
    for (int r = 1; r < rows_; ++r) {
        const int y = usedGrid_.y + r * cellH_;
        line(usedGrid_.x, y, usedGrid_.x + usedGrid_.w, y, tabLines);
    }
    list.addRect(scroll_.trackRect(), guiDrawColor("partBin_scrollBarBG"));
    // When everything fits there is no thumb, just the track.
    if (scroll_.scrolls()) {
        list.addRect(scroll_.thumbRect(), guiDrawColor("partBin_scrollBarBtn"));
        list.addFrame(scroll_.thumbRect(), guiDrawColor("partBin_scrollBarBtnBorder"));
    }
}

// Draws in a fixed order: pending restore, change of the active grid, layout, texts, 3D previews,
// and then frames and captions above them. Each step uses what the ones before it settled.
void TPartBinWindow::drawContent(TDrawList& list) {
    if (!bin_)
        return;
    const int W = bounds().w;
    // While the bin is busy its groups may be changing, so no view is touched; only the two lines
    // of text and the title bar appear.
    if (!acceptsInput()) {
        const char* texts[2] = {"Updating content", "Please wait"};
        for (int i = 0; i < 2; ++i) {
            syncText_[i].updateText(TString(texts[i]), bin_->face(gfPartBinSyncMsg));
            list.addText(syncText_[i], (W - syncText_[i].measuredWidth()) / 2, 33 + 20 * i - (syncText_[i].font() ? syncText_[i].font()->baseline() : 0),
                    guiDrawColor("partBin_groupCaption"));
        }
        drawTitleBar(list);
        return;
    }
    // Paths that could not be opened while the bin was busy are opened at the first draw that can
    // use them. The flag is cleared first so that it happens once.
    if (viewsRestorePending_) {
        viewsRestorePending_ = false;
        viewPathsIO(true);
    }
    // The digits are tied to a font face and are made anew when the bin hands out another one.
    for (int i = 0; i < viewCount; ++i)
        if (tabTexts_[i].font() != bin_->face(gfBinViewNr))
            tabTexts_[i].updateText(TString(long(i + 1)), bin_->face(gfBinViewNr));
    const int hover = hotTracking() ? hover_ : int(hzNone);
    TPartBinGroupGrid* grid = currentView().top();
    // activeGrid_ is the grid of the last draw. Comparing it here catches view switches and
    // navigation alike, without each of them having to report.
    const bool gridChanged = grid != activeGrid_;
    if (gridChanged) {
        if (activeGrid_)
            activeGrid_->setActive(false);
        if (grid)
            grid->setActive(true);
        activeGrid_ = grid;
        layoutPending_ = true;
    }
    if (layoutPending_ || sizeChanged())
        layout();
    refreshTexts(grid, gridChanged);
    const bool side = sideArrangement();
    if (grid) {
        // The cells are brought up to date before they are drawn.
        grid->update();
        // 3D pass.
        list.pushClip(usedGrid_);
        // A grid that has not finished its previews asks for another frame, which is drawn when
        // the program is idle.
        wantsFrame_ = grid->drawPreviews(list, side);
        if (wantsFrame_)
            invalidateOnIdle();
        list.popClip();
    }
    // 2D pass.
    drawFrame(list);
    if (grid) {
        // The clip is 6 pixels wider on each side, so that frames around the outermost cells are
        // not cut off.
        list.pushClip(TRect(usedGrid_.x - 6, usedGrid_.y - 6, usedGrid_.w + 12, usedGrid_.h + 12));
        grid->drawFrames(list, hover >= 0 ? hover : -1, side);
        list.popClip();
    }
    const TDrawColor hot = guiDrawColor("partBin_btnHot");
    // The current tab does not count as hovered, so neither its frame nor its caption changes.
    const int hoveredTab = hover >= hzTabBase && hover < hzTabBase + viewCount && hover - hzTabBase != curView_
                               ? hover - hzTabBase
                               : -1;
    if (hoveredTab >= 0)
        list.addFrame(tabRects_[hoveredTab], hot);
    if (hover > hzScrollBase && hover <= hzScrollBase + 3) {
        TRect r;
        scroll_.getPartRect(hover - hzScrollBase, r);
        list.addFrame(TRect(r.x + 2, r.y + 2, r.w - 4, r.h - 4), hot);
    }
    if (hover == hzFilterButton || hover == hzClear)
        list.addFrame(buttonRects_[hover == hzFilterButton ? 0 : 1], hot);
    if (hover == hzFilterBox)
        list.addFrame(filterBox_, hot);
    // Caption: the hovered tab's group previews there.
    TGLText* cap = &caption_;
    // Pointing at another tab shows that view's caption and filter text in place of the current
    // ones. They live in texts of their own, so the current view's need not be rebuilt afterwards.
    TDrawColor capColor = guiDrawColor("partBin_groupCaption");
    TGLText* filt = &filterText_;
    TDrawColor filtColor = guiDrawColor("partBin_displayFilterText");
    if (hoveredTab >= 0) {
        TPartBinGroupGrid* g = views_[size_t(hoveredTab)]->top();
        hotCaption_.updateText(g ? (g->group().caption.isEmpty() ? g->group().name() : g->group().caption) : TString(),
                               bin_->face(gfBinViewCap));
        if (hotCaption_.font())
            hotCaption_.fitWidth(side ? bounds().h - 16 : W - 16);
        hotFilter_.updateText(g ? g->filter().caption() : TString(), bin_->face(gfPartBinSearch));
        cap = &hotCaption_;
        filt = &hotFilter_;
        capColor = filtColor = guiDrawColor("partBin_hotViewGroupCaption");
    }
    if (!side) {
        // Centred between margins of 8: in a window 216 wide, a caption of 100 starts at 8 + 50 =
        // 58.
        list.addText(*cap, 8 + (W - 16 - cap->measuredWidth()) / 2, captionY_, capColor);
        if (filt->font())
            list.addText(*filt, filterBox_.x + (filterBox_.w - filt->measuredWidth()) / 2,
                    filterBox_.y + (filterBox_.h - filt->font()->lineHeight()) / 2, filtColor);
    } else {
        // Read from bottom to top: the caption along H - 16 from y H - 8, the filter text in
        // its column.
        const int H = bounds().h;
        // The same centring measured from the bottom: with a height of 216 and a caption of 100
        // the text starts at 208 - 50 = 158 and runs up to 58.
        addTextTurned(list, *cap, captionY_, H - 8 - (H - 16 - cap->measuredWidth()) / 2, capColor);
        if (filt->font())
            addTextTurned(list, *filt, filterBox_.x + (filterBox_.w - filt->font()->lineHeight()) / 2,
                          filterBox_.y + filterBox_.h - (filterBox_.h - filt->measuredWidth()) / 2, filtColor);
    }
    for (int i = 0; i < viewCount; ++i) {
        const TRect& r = tabRects_[i];
        const char* key = i == curView_ ? "partBin_viewCapCur" : i == hoveredTab ? "partBin_viewCapHot" : "partBin_viewCapDis";
        const int h = tabTexts_[i].font() ? tabTexts_[i].font()->lineHeight() : 0;
        list.addText(tabTexts_[i], r.x + (r.w - tabTexts_[i].measuredWidth()) / 2, r.y + (r.h - h) / 2, guiDrawColor(key));
    }
    for (int i = 0; i < 2; ++i)
        if (TTexture* t = bin_->image(i == 0 ? giPartBinDisplayFilter : giPartBinDisplayFilterClear)) {
            TDrawTexture tex;
            tex.picture = t;
            list.addTexturedQuad(buttonRects_[i], 0, 0, t->uMax(), t->vMax(), tex);
        }
    drawTitleBar(list);
}

// ---------------------------------------------------------------- input

void TPartBinWindow::mouseEvent(TGuiMouseEvent& e) {
    // While the bin is busy the title bar still works, so the window can be handled as usual.
    if (!acceptsInput()) {
        titleBarMouse(e);
        return;
    }
    const TEnvironmentManager* env = environmentManager();
    // A drag in progress belongs to the environment manager; the window just drops its hover
    // state.
    if (env && env->dragOperation()) {
        mouseLeave();
        return;
    }
    // Without this, hitTest() would miss everything after a resize until the next draw.
    if (layoutPending_)
        layout();
    const int x = e.topX, y = e.topY;
    mouseX_ = x;
    mouseY_ = y;
    const int oldHover = hover_;
    bool changed = false;
    TPartBinView& view = currentView();
    // A running drag gets the event wherever the pointer is: mode 1 moves the scroll bar thumb,
    // mode 2 turns the orientation. Hit testing resumes once the mode is back at 0.
    if (dragMode_ == 1) {
        bool dragging = false;
        if (scroll_.mouseEvent(e, &dragging, 0, 0))
            changed = true;
        if (!dragging)
            dragMode_ = 0;
        e.handled = true;
    } else if (dragMode_ == 2) {
        // Testing leftHeld also ends the drag when the button was released outside the window and
        // no release event came.
        if (e.kind == mouseLeftUp || !e.leftHeld)
            dragMode_ = 0;
        else if (e.kind == mouseMove)
            view.dragOrientation(x, y);
        e.handled = true;
    } else {
        hover_ = hitTest(x, y);
        TPartBinGroupGrid* grid = view.top();
        switch (e.kind) {
            case mouseLeftDown:
                if (hover_ == hzFilterButton || hover_ == hzFilterBox) {
                    openFilterDialog();
                    changed = true;
                } else if (hover_ == hzClear) {
                    changed = clearFilters(false);
                } else if (hover_ >= hzTabBase && hover_ < hzTabBase + viewCount) {
                    changed = selectView(hover_ - hzTabBase);
                } else if (hover_ > hzScrollBase && hover_ <= hzScrollBase + 3) {
                    bool dragging = false;
                    changed = scroll_.mouseEvent(e, &dragging, 0, 0);
                    if (dragging)
                        dragMode_ = 1;
                } else if (hover_ >= 0 && grid) {
                    // Ctrl turns the thumbnails instead of picking the cell. The cell's rectangle
                    // is the ball, so the same movement turns further in small cells.
                    if (e.ctrlDown) {
                        const TRect r = getItemRect(hover_);
                        view.beginDrag(x, y, r);
                        dragMode_ = 2;
                    } else if (grid->activateCode(hover_, false)) {
                        hover_ = hzNone;
                        changed = true;
                    }
                }
                e.handled = true;
                break;
            case mouseMove:
                // With the button held the movement is no longer a hover, so highlight and hint go
                // away.
                if (e.leftHeld) {
                    hover_ = hzNone;
                    e.handled = true;
                }
                break;
            case mouseWheel: {
                const int step = e.wheel;
                // With Ctrl the wheel turns by 15 degrees a step about the vertical axis, with
                // Ctrl and Alt by 5 about the horizontal one; two steps forward give -30 and -10.
                // Shift and Alt change the zoom, Shift alone scrolls by a page, and the plain
                // wheel scrolls by a line. The turns are not noted in changed, because the view
                // asks for its own repaint.
                if (e.ctrlDown && !e.shiftDown) {
                    if (e.altDown)
                        view.rotateOrientation(-5.0 * step, false);
                    else
                        view.rotateOrientation(-15.0 * step, true);
                } else if (e.shiftDown && e.altDown) {
                    changed = setZoom(zoom_ + step);
                } else if (e.shiftDown) {
                    changed = scrollBy(step > 0 ? 4 : 5);
                } else {
                    // A positive wheel step moves towards the start, hence the sign.
                    changed = scroll_.scrollTo(-step, true, false);
                }
                e.handled = true;
                break;
            }
            case mouseLeftDClick:
                if (hover_ >= 0 && grid) {
                    grid->activateCode(hover_, true);
                    hover_ = hzNone;
                    changed = true;
                }
                e.handled = true;
                break;
            default:
                break;
        }
        if (hover_ != hzNone) {
            e.cursor = 6;
            e.hint = getZoneHint(hover_);
        }
    }
    const bool tracking = hotTracking();
    // The click and the hint above needed the hit zone even with hot tracking off. It is dropped
    // only now, so that no highlight is drawn.
    if (!tracking)
        hover_ = hzNone;
    if (changed || (hover_ != oldHover && tracking))
        invalidate();
    titleBarMouse(e);
}

void TPartBinWindow::mouseLeave() {
    // Stops insertHovered() and the filter typing from using the last position after the pointer
    // has gone.
    mouseX_ = mouseY_ = -1;
    if (hover_ == hzNone)
        return;
    hover_ = hzNone;
    if (hotTracking())
        invalidate();
}

void TPartBinWindow::keyEvent(TGuiInputEvent& key) {
    if (key.handled || !acceptsInput())
        return;
    TPartBinGroupGrid* grid = currentView().top();
    // Typing goes to the filter while the pointer is over its box; there is no separate input
    // focus. Keys the filter does not take go on to the window's hot keys.
    if (grid && partBinWindowInside(filterBox_, mouseX_, mouseY_)) {
        int k = dkOther;
        if (key.keyNameIndex == keyNameIndexOfKeyCode(guiKeyDelete))
            k = dkDelete;
        else if (key.keyNameIndex == keyNameIndexOfKeyCode(guiKeyEscape))
            k = dkEscape;
        else if (key.keyNameIndex == keyNameIndexOfKeyCode(guiKeyBack))
            k = dkBackspace;
        else if (key.keyNameIndex == keyNameIndexOfKeyCode(guiKeySpace) || (key.keyNameIndex == 0 && key.keyChar == ' '))
            k = dkSpace;
        else if (key.keyNameIndex == 0 && !key.ctrl && !key.alt)
            k = dkChar;
        // The cast keeps characters above 127 intact: where char is signed, 0xE4 would widen to
        // 0xFFE4 instead of 0x00E4.
        if (k != dkOther && grid->filter().onKey(k, char16_t(static_cast<unsigned char>(key.keyChar)))) {
            key.handled = true;
            invalidate();
            return;
        }
    }
    if (THotKeyGroup* keys = bin_->windowKeys())
        keys->handleKey(key);
}

TGuiContextMenu* TPartBinWindow::getContextMenu() { return bin_ ? bin_->contextMenu() : nullptr; }

void TPartBinWindow::activate() {
    // The bin remembers the window used last.
    if (bin_)
        bin_->setLastWindow(this);
}

void TPartBinWindow::beforeClose() {
    if (bin_)
        bin_->windowClosed(this);
}

// Lets the visible grids give up their graphics objects; the pending layout makes the next draw
// start afresh.
void TPartBinWindow::releaseGLObjects() {
    for (auto& v : views_)
        if (TPartBinGroupGrid* g = v->top())
            g->release();
    layoutPending_ = true;
}

void TPartBinWindow::boundsChanged() {
    TGuiDockWindow::boundsChanged();
    invalidateLayout();
}

// One routine reads and writes, so both directions share the same keys. Each current value is also
// the default, and a key missing from the file changes nothing. A window without a state name
// stores nothing.
void TPartBinWindow::stateIO(TIniFile& ini, bool reading) {
    const TString name = stateGroupName();
    if (name.isEmpty())
        return;
    TIniValueIO& group = ini.getKeyGroup(name)->store;
    group.ioInt(reading, TString("curView"), curView_, curView_);
    posSizeIO(group, reading);
    // The index picks from the tabs and views without a further test, so a value from the file is
    // brought into range here.
    curView_ = std::clamp(curView_, 0, viewCount - 1);
    group.ioInt(reading, TString("curZoom"), zoom_, zoom_);
    group.ioBool(reading, TString("showUnOffLbl"), showUnOffLbl_, showUnOffLbl_);
    // Each view's thumbnail orientation.
    for (int i = 0; i < int(views_.size()); ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "viewOri%i", i + 1);
        TMatrix m = views_[size_t(i)]->orientation();
        group.ioRotation(reading, TString(key), m, m);
        if (reading)
            views_[size_t(i)]->setOrientation(m);
    }
    TIniTextGroup* states = ini.getTextGroup(name + TString("viewStates"));
    if (reading) {
        // Only the lower limit can be set here; calcCells() applies the upper one when the grid
        // width is known.
        zoom_ = std::max(zoom_, 1);
        savedViewPaths_.assignFrom(states->lines);
        // At start-up the groups may not be loaded yet. The paths then wait in savedViewPaths_
        // until a draw or the end of the sync opens them.
        if (acceptsInput())
            viewPathsIO(true);
        else
            viewsRestorePending_ = true;
        if (!docked())
            setBounds(floatRect(), true);
        invalidateLayout();
    } else {
        // While a restore is pending the views do not show the saved paths yet. Saving from them
        // would overwrite the paths with the wrong ones, so the stored list is written back as it
        // is.
        if (acceptsInput() && !viewsRestorePending_)
            viewPathsIO(false);
        states->lines.assignFrom(savedViewPaths_);
    }
}

void TPartBinWindow::onNotify(TAppNotification* msg) {
    if (msg->kind() == nkPartBinList) {
        // The sync replaces the groups: the views keep their paths and let go of the grids.
        if (acceptsInput())
            viewPathsIO(false);
        // The pointers go before the grids they point to.
        activeGrid_ = hoveredGrid_ = nullptr;
        for (auto& v : views_)
            v->truncate(0, false);
        // If no end of sync arrives, the next draw that accepts input restores the paths.
        viewsRestorePending_ = true;
    } else if (msg->kind() == nkPartBinSyncDone) {
        // Cleared before the restore, so that the next draw does not open the paths a second time.
        viewsRestorePending_ = false;
        viewPathsIO(true);
    }
    invalidateLayout();
    invalidate();
}
