// The cells of a part bin grid: one per group item. A part entry shows a 3D thumbnail of its
// part (TPartBinItemCell), a link shows the linked group's mascot with the group icon
// (TPartBinGroupCell); any other item shows its name. Cells record into the window's draw
// list; a thumbnail is a 3D rectangle that the part bin's thumbnail painter fills.
//
// Threads: GUI thread; paint3D runs on it too, inside the frame's playback.
#pragma once

#include <functional>
#include <memory>

#include "foundation/TBoundVolume.h"
#include "foundation/TMatrix.h"
#include "foundation/TRect.h"
#include "render/TDrawList.h"
#include "render/font/TGLText.h"

class TLDSubFile;
class TLDSubFileRenderHelper;
class TLDrawColor;
class TPartBin;
class TPartBinDisplayFilter;
class TPartBinGroup;
class TPartBinGroupGrid;
class TPartBinGroupItem;
class TPartBinItem;
class TPartBinItemBase;
class TRenderHelperClient;
class TTexture;

// The square near a cell's lower right corner that holds the edit icon: 0.3 of the cell's
// width and height (rounded up), 15 pixels inside the right and bottom edges.
TRect partBinCornerRect(const TRect& cell);
// Outlines r with four lines (the hot and selected cell frames).
void partBinLineLoop(TDrawList& list, const TRect& r, TDrawColor c);
// Cells at least this wide use the large count and label fonts.
inline constexpr int partBinLargeFontWidth = 80;
inline bool partBinUsesLargeFont(int cellWidth) { return cellWidth >= partBinLargeFontWidth; }

// A part's thumbnail: its render lists, the fitted camera and what the last paint reported.
class TPartBinThumb : public TDrawPainter3D {
public:
    TPartBinThumb();
    ~TPartBinThumb() override;
    TPartBinThumb(const TPartBinThumb&) = delete;
    TPartBinThumb& operator=(const TPartBinThumb&) = delete;

    // Records the thumbnail of subFile (colour: what 16 stands for) in rect; redraw is set
    // while the part is not complete (loading or preparing) or the fit still lacks its box.
    void draw(TDrawList& list, const TRect& rect, TLDSubFile* subFile, const TLDrawColor* color,
              const TMatrix& orientation, int orientationGeneration, bool& redraw);
    void paint3D(const TRect& rect, int viewId) override;
    void release();
    void setBin(TPartBin* bin) { bin_ = bin; }
    // Called when the lists hear of a change (a part finished loading).
    void setOnChange(std::function<void()> fn) { onChange_ = std::move(fn); }
    bool fitted() const { return fitGeneration_ >= 0; }
    // The lists exist (the part was resolved and set up once).
    bool started() const { return lists_ != nullptr; }
    // The last paint drew everything.
    bool complete() const { return painted_ && complete_; }
    const TMatrix& projection() const { return projection_; }
    const TMatrix& modelView() const { return modelView_; }

private:
    void fit(TLDSubFile* subFile, const TMatrix& orientation, const TRect& rect);

    std::unique_ptr<TLDSubFileRenderHelper> lists_;
    std::unique_ptr<TRenderHelperClient> client_;
    TMatrix projection_;
    TMatrix modelView_;
    TPartBin* bin_ = nullptr;
    std::function<void()> onChange_;
    int fitGeneration_ = -1;
    int fitOrientation_ = -1;
    int fitWidth_ = 0, fitHeight_ = 0;
    bool painted_ = false;
    bool complete_ = false;
};

class TPartBinCellBase {
public:
    explicit TPartBinCellBase(TPartBinGroupGrid& grid) : grid_(grid) {}
    virtual ~TPartBinCellBase() = default;
    TPartBinCellBase(const TPartBinCellBase&) = delete;
    TPartBinCellBase& operator=(const TPartBinCellBase&) = delete;

    virtual TPartBinItemBase* item() const = 0;
    virtual void releaseRenderer() {}
    // The filter step: without a filter the answer is showsWithoutFilter; with one the item's
    // display filter test.
    bool isVisible(const TPartBinDisplayFilter* filter, bool showsWithoutFilter);
    virtual int hitRegion(int x, int y, const TRect& cell) { (void)x, (void)y, (void)cell; return 0; }
    virtual bool activate(int region, bool insert) { (void)region, (void)insert; return false; }
    virtual bool insert() { return false; }
    virtual TString getHint(int region);
    // The 3D part of the cell (rect in window pixels); redraw set when it wants another frame.
    virtual void draw(TDrawList& list, const TRect& rect, bool& redraw) { (void)list, (void)rect, (void)redraw; }
    // The 2D part: frame, caption, icons.
    virtual void drawOverlay(TDrawList& list, const TRect& rect, bool hot);
    virtual void drawHot(TDrawList& list, const TRect& rect, int region);
    bool passesFilter() const { return passesFilter_; }
    TPartBinGroupGrid& grid() const { return grid_; }

protected:
    TPartBinGroupGrid& grid_;
    bool passesFilter_ = true;
    TGLText caption_;
};

class TPartBinItemCell : public TPartBinCellBase {
public:
    TPartBinItemCell(TPartBinGroupGrid& grid, TPartBinItem& entry) : TPartBinCellBase(grid), entry_(entry) {}

    TPartBinItemBase* item() const override;
    void releaseRenderer() override { thumb_.release(); }
    int hitRegion(int x, int y, const TRect& cell) override;
    bool activate(int region, bool insert) override;
    bool insert() override;
    TString getHint(int region) override;
    void draw(TDrawList& list, const TRect& rect, bool& redraw) override;
    void drawOverlay(TDrawList& list, const TRect& rect, bool hot) override;
    void drawHot(TDrawList& list, const TRect& rect, int region) override;
    // The colour of the entry; none: the main colour.
    const TLDrawColor* color() const;
    const TPartBinThumb& thumb() const { return thumb_; }

private:
    bool canEdit() const;

    TPartBinItem& entry_;
    TPartBinThumb thumb_;
    TGLText countText_, unOffText_;
};

class TPartBinGroupCell : public TPartBinCellBase {
public:
    TPartBinGroupCell(TPartBinGroupGrid& grid, TPartBinGroupItem& link);
    ~TPartBinGroupCell() override;

    TPartBinItemBase* item() const override;
    void releaseRenderer() override { thumb_.release(); }
    bool activate(int region, bool insert) override;
    void draw(TDrawList& list, const TRect& rect, bool& redraw) override;
    void drawOverlay(TDrawList& list, const TRect& rect, bool hot) override;

    // The group's own picture: the file named by its group file, beside it inside the part
    // bin folder. Null when the group names none or the file cannot be used (pictureFailed).
    TTexture* picture();
    bool pictureFailed() const { return pictureState_ == 2; }
    // The linked group, loaded on first use.
    TPartBinGroup* group() const;

private:
    TPartBinGroupItem& link_;
    TPartBinThumb thumb_;
    std::unique_ptr<TTexture> picture_;
    int pictureState_ = 0;  // 0 not tried, 1 loaded or none named, 2 failed
};

// Any other item: its name.
class TPartBinTextCell : public TPartBinCellBase {
public:
    TPartBinTextCell(TPartBinGroupGrid& grid, TPartBinItemBase& item) : TPartBinCellBase(grid), item_(item) {}
    TPartBinItemBase* item() const override { return &item_; }

private:
    TPartBinItemBase& item_;
};

