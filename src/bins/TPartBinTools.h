// The tools group kind ("tools"): LDraw line kinds instead of parts. Each item stands for one
// line kind and carries the editing manager's template line of that kind, so that picking it
// makes that line the working part and inserting adds a copy of it to the model. The items are
// read from the group file's "items" lines (the kind word first) and never written back.
//
// Threads: GUI thread.
#pragma once

#include "bins/TPartBinCells.h"
#include "bins/TPartBinGroup.h"
#include "bins/TPartBinItem.h"
#include "foundation/TMatrix.h"
#include "render/TDrawList.h"

#include <vector>

class TLDFile;
class TLDLineBase;
class TTexture;

// The line kind words, by the document model's line kind (56 of them).
inline constexpr int partBinToolKindCount = 56;
extern const char* const partBinToolKindNames[partBinToolKindCount];
// The kind of a word (ASCII case ignored); -1 when it is none.
int partBinToolKind(const TString& word);

class TPartBinToolItem : public TPartBinItemBase {
public:
    TPartBinToolItem(TPartBinGroup* owner, int lineKind);
    ~TPartBinToolItem() override;

    TString getName() const override;
    TString getDescription() const override { return getName(); }
    TString getHintText() const override;
    TString getKeyText() const override { return getName(); }
    void getExportRow(int& count, int& color, TString& name, TString& description) const override;
    // A cell drawing the prototype in 3D when it can be shown so, else one drawing the icon;
    // none without prototype.
    std::unique_ptr<TPartBinCellBase> createCell(TPartBinGroupGrid& grid) override;
    // The GUI image named after the kind word ("partBinItems\<word>.png", the default picture
    // when the template has none), as a texture; null when it cannot be read.
    TTexture* getIconTexture();
    bool iconFailed() const { return iconState_ == 2; }
    bool isValid() const { return prototype_ != nullptr; }
    // The working part is this item's line.
    bool isCurrent() const override;
    int lineKind() const { return lineKind_; }
    TLDLineBase* prototype() const { return prototype_; }

private:
    int lineKind_;
    TLDLineBase* prototype_ = nullptr;  // the editing manager's, not owned
    std::unique_ptr<TTexture> icon_;
    int iconState_ = 0;  // 0 not tried, 1 loaded, 2 failed
};

// Whether a prototype line can be shown in 3D: lines, triangles and quads (a shape of their own).
bool partBinToolShows3D(const TLDLineBase& line);
// The camera of such a line's preview, fitted as a part's thumbnail is: the line turned by the
// bin view's orientation, its box centred and fitted into a perspective view of the rectangle's
// proportions. False for other lines and an empty rectangle.
bool partBinToolFit(const TLDLineBase& line, const TMatrix& orientation, const TRect& rect, TMatrix& projection,
                    TMatrix& modelView);

class TPartBinToolsGroup : public TPartBinGroup {
public:
    TPartBinToolsGroup(TPartBin& bin, const TString& name, TPartBinGroupItem* parentRef)
        : TPartBinGroup(bin, name, parentRef, gkTools) {}
    bool persistsItems() const override { return false; }
    bool itemsIO(TPartBinGroupFile& file, TLogSink* log) override;
};

// A tool's cell: a click makes the line the working part (a drag on into a view drops it there),
// a double click or INS inserts a copy into the current subfile; the working line's tool is
// framed. Its kind word is the caption.
class TPartBinToolCell : public TPartBinCellBase {
public:
    TPartBinToolCell(TPartBinGroupGrid& grid, TPartBinToolItem& tool) : TPartBinCellBase(grid), tool_(tool) {}
    TPartBinItemBase* item() const override { return &tool_; }
    bool activate(int region, bool insert) override;
    bool insert() override;

protected:
    TPartBinToolItem& tool_;
};

// The prototype drawn in 3D below the caption, turned as the bin view turns the parts, by the
// line's own drawing (the part bin's paintLine) under the fitted camera.
class TPartBin3DPreview : public TPartBinToolCell, public TDrawPainter3D {
public:
    using TPartBinToolCell::TPartBinToolCell;
    void draw(TDrawList& list, const TRect& rect, bool& redraw) override;
    void paint3D(const TRect& rect, int viewId) override;
    const TMatrix& projection() const { return projection_; }
    const TMatrix& modelView() const { return modelView_; }

private:
    TMatrix projection_;
    TMatrix modelView_;
    bool fitted_ = false;
    int fitGeneration_ = -1, fitWidth_ = -1, fitHeight_ = -1;
};

// The tool's icon (the missing-image cross when it cannot be read).
class TPartBinPicturePreview : public TPartBinToolCell {
public:
    using TPartBinToolCell::TPartBinToolCell;
    void drawOverlay(TDrawList& list, const TRect& rect, bool hot) override;
};
