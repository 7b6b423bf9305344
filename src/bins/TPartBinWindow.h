// A part bin window: a dock window through which the user browses the part bin in six views
// (tabs "1" to "6"). Each view is the path from the top of the group tree down to the group
// shown, one grid per level, and the orientation of its thumbnails. Around the current grid the
// window shows the group's caption, the display filter box with its two buttons and a scroll
// bar; it lays itself out with the tabs on top (scrolling down) or, when wider than high, at
// the left side (scrolling sideways).
//
// Hot zones: -2 nothing, -3 filter box, -20 + part the scroll bar, -30 + i tab i, -39 the clear
// button, -40 the filter dialog button, 0 or more a cell code of the grid.
//
// Threads: GUI thread.
#pragma once

#include <memory>
#include <vector>

#include "app/TNotifyHub.h"
#include "bins/TPartBinGrid.h"
#include "foundation/TStringList.h"
#include "gui/TGuiDockWindow.h"
#include "gui/TScrollState.h"

class TPartBin;
class TPartBinWindow;
class TLDSubFile;
class TLDColorTable;

// The rows of a group's export: the header, then one row per item the filter accepts (name,
// description, colour number, colour name, count); texts lose the separator; an item without
// colour takes the main colour; direct colours are written "0x" and seven hex digits.
void partBinExportRows(TPartBinGroup& group, const TPartBinDisplayFilter* filter, char16_t separator,
                       TLDColorTable* colors, TStringList& rows);

class TPartBinView : public TNotifyClient {
public:
    TPartBinView(TPartBinWindow& window, TPartBinGroup* start);
    ~TPartBinView() override;

    bool pushGroup(TPartBinGroup* group);
    // depth -1 pops the top grid (park: its deletion waits for the next idle tick); else every
    // grid from depth up goes.
    bool truncate(int depth, bool park);
    TString getPathText() const;
    void setPathText(const TString& text);
    void setOrientation(const TMatrix& m);
    const TMatrix& orientation() const { return orientation_; }
    void beginDrag(int x, int y, const TRect& rect);
    void dragOrientation(int x, int y);
    void rotateOrientation(double angle, bool aboutVertical);
    void applyFilterSettings(bool everyGroup, const TPartBinDisplayFilterSettings& settings);
    void clearFilters(bool everyGroup);
    TPartBinCellBase* findSubfile(const TLDSubFile* subFile);
    void onNotify(TAppNotification* msg) override;

    TPartBinGroupGrid* top() const { return stack_.empty() ? nullptr : stack_.back().get(); }
    TPartBinGroupGrid* grid(int i) const { return stack_[size_t(i)].get(); }
    int depth() const { return int(stack_.size()); }
    int generation() const { return generation_; }
    void bumpGeneration() { ++generation_; }
    TPartBinWindow& window() const { return window_; }
    bool hasParked() const { return parked_ != nullptr; }

private:
    void changed();
    // Turns the orientation by the rotation r and repaints.
    void turnBy(const TMatrix& r);

    TPartBinWindow& window_;
    std::vector<std::unique_ptr<TPartBinGroupGrid>> stack_;
    std::unique_ptr<TPartBinGroupGrid> parked_;
    TMatrix orientation_;
    int generation_ = 0;
    // The arcball drag in progress.
    TRect dragRect_;
    int dragX_ = 0, dragY_ = 0;
};

class TPartBinWindow : public TGuiDockWindow, public TNotifyClient {
public:
    static constexpr int viewCount = 6;
    enum : int {
        hzNone = -2,
        hzFilterBox = -3,
        hzScrollBase = -20,
        hzTabBase = -30,
        hzClear = -39,
        hzFilterButton = -40
    };

    TPartBinWindow(TPartBin& bin, bool docked);
    ~TPartBinWindow() override;

    // ---- commands (true when something changed)
    bool setZoom(int value);
    bool selectView(int i);
    bool scrollBy(int kind);
    void applyFilterSettings(bool all, bool everyGroup, const TPartBinDisplayFilterSettings& settings);
    bool clearFilters(bool all);
    bool filterToAll();
    bool resetOrientation(bool all);
    bool orientationToAll();
    bool orientationToDefault();
    bool insertHovered();
    // The display filter dialog for the current view's top grid (through the installed runner,
    // which the window manager's modal gateway counts); false without one or when cancelled.
    bool openFilterDialog();
    bool exportGroup();
    bool flipUnofficialLabel();
    bool findSubfile(TLDSubFile* subFile);
    void setViewCount(int n);
    // Saving (false) or restoring (true) the views' paths around a sync.
    void viewPathsIO(bool restore);

    // ---- layout
    bool sideArrangement() const;
    void layout();
    void calcCells();
    void invalidateLayout();
    int hitTest(int x, int y);
    TString getZoneHint(int zone);
    TRect getCellRect(int column, int row) const;
    TRect getItemRect(int code);
    int zoom() const { return zoom_; }
    int cellColumns() const { return columns_; }
    int cellRows() const { return rows_; }
    int cellWidth() const { return cellW_; }
    int cellHeight() const { return cellH_; }
    const TRect& gridArea() const { return gridArea_; }
    const TRect& usedGrid() const { return usedGrid_; }
    const TRect& tabRect(int i) const { return tabRects_[i]; }
    const TRect& buttonRect(int i) const { return buttonRects_[i]; }
    const TRect& filterBoxRect() const { return filterBox_; }
    TScrollState& scroll() { return scroll_; }
    // The grid's first visible line and the lines a page shows.
    int firstRow() const { return scroll_.position(); }
    int visibleLines() const { return sideArrangement() ? columns_ : rows_; }
    // Cells across the scrolling direction.
    int gridColumns() const { return sideArrangement() ? rows_ : columns_; }

    // ---- state
    TPartBinView& view(int i) { return *views_[size_t(i)]; }
    TPartBinView& currentView() { return *views_[size_t(curView_)]; }
    int curView() const { return curView_; }
    int hover() const { return hover_; }
    void setHover(int h) { hover_ = h; }
    bool showUnofficialLabel() const { return showUnOffLbl_; }
    void setContentChanged() { contentChanged_ = true; }
    TPartBinGroupGrid* hoveredGrid() const { return hoveredGrid_; }
    void forgetGrid(const TPartBinGroupGrid* grid);
    // Null once the part bin is gone.
    TPartBin* bin() const { return bin_; }
    // The part bin is going: every view lets go of its groups.
    void detachBin();
    // Input is taken only while the part bin is ready and not syncing.
    bool acceptsInput() const;
    const TStringList& savedViewPaths() const { return savedViewPaths_; }
    // The last drawing left a thumbnail incomplete (a part still loading or preparing).
    bool wantsFrame() const { return wantsFrame_; }

    // ---- window framework
    TDrawColor clearColor() const override;
    void drawContent(TDrawList& list) override;
    void mouseEvent(TGuiMouseEvent& e) override;
    void keyEvent(TGuiInputEvent& key) override;
    void mouseLeave() override;
    void activate() override;
    void beforeClose() override;
    void releaseGLObjects() override;
    void boundsChanged() override;
    void stateIO(TIniFile& ini, bool reading) override;
    bool persistsState() const override { return true; }
    TGuiWindowType getWindowType() const override { return gwtPartBin; }
    int getDockKind() const override { return dockKindPartBin; }
    int getMinWidth() const override;
    int getMinHeight() const override;
    void onNotify(TAppNotification* msg) override;
    TGuiContextMenu* getContextMenu() override;

private:
    bool hotTracking() const;
    void drawFrame(TDrawList& list);
    void refreshTexts(TPartBinGroupGrid* grid, bool gridChanged);
    int fontSize() const;
    int lineHeight() const;

    TPartBin* bin_;
    std::vector<std::unique_ptr<TPartBinView>> views_;
    int curView_ = 0;
    int arrangement_ = 0;
    int zoom_ = 2;
    bool showUnOffLbl_ = true;
    int hover_ = hzNone;
    int dragMode_ = 0;
    int mouseX_ = -1, mouseY_ = -1;  // the pointer in the window at the last mouse event
    TPartBinGroupGrid* activeGrid_ = nullptr;
    TPartBinGroupGrid* hoveredGrid_ = nullptr;
    int filterGeneration_ = -1;
    TStringList savedViewPaths_;
    bool viewsRestorePending_ = false;
    bool contentChanged_ = false;
    bool layoutPending_ = true;
    bool firstDraw_ = true;
    bool wantsFrame_ = false;

    TRect tabRects_[viewCount];
    TRect buttonRects_[2];
    TRect filterBox_;
    TRect gridArea_;
    TRect usedGrid_;
    int cellW_ = 1, cellH_ = 1, columns_ = 1, rows_ = 1;
    int captionY_ = 0;
    TScrollState scroll_;
    TGLText caption_, filterText_, hotCaption_, hotFilter_, syncText_[2];
    TGLText tabTexts_[viewCount];
};
