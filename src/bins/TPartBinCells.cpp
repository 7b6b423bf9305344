/*
 * Draws the cells of the part bin grid and acts on clicks in them. An item makes its matching cell
 * in createCell; the cell's draw then queues the 3D picture, drawOverlay puts captions, counts and
 * icons over it, and drawHot frames the region under the mouse. 3D content goes through the draw
 * list, which calls back paint3D, and that hands the matrices fitted beforehand to the bin's paint
 * hooks. Thumbnails are filled over several frames: draw sets redraw while bounds or lists are
 * incomplete, and new thumbnails wait until the grid lets them start. Region 0 is the cell as a
 * whole, region 1 the edit corner of a part.
 */
#include "bins/TPartBinCells.h"

#include "bins/TPartBinTools.h"

#include <algorithm>
#include <cmath>

#include "app/TDragOp.h"
#include "app/TEnvironmentManager.h"
#include "bins/TPartBin.h"
#include "bins/TPartBinGrid.h"
#include "bins/TPartBinGroup.h"
#include "bins/TPartBinItem.h"
#include "bins/TPartBinLibrary.h"
#include "bins/TPartBinWindow.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "edit/TRenderHelperClient.h"
#include "gui/TGuiDrawHelpers.h"
#include "gui/TGuiFontSet.h"
#include "gui/TGuiTemplateManager.h"
#include "ldraw/library/TLDrawColor.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/model/TLDLocationKind.h"
#include "ldraw/model/TLDDocKind.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDGeometryLines.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TRenderLists.h"
#include "render/font/TFontTexture.h"
#include "render/texture/TResourceManager.h"
#include "render/texture/TTexture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// The group icon's stand-in when the template has no picture.
constexpr int groupIconSide = 16;

TPartBin* binOf(const TPartBinGroupGrid& grid) { return grid.window().bin(); }

// Gives null when there is no bin or no library, so callers have to be ready to draw without
// settings and colours.
TLDrawManager* managerOf(const TPartBin* bin) {
    return bin && bin->library() ? bin->library()->manager() : nullptr;
}

void drawTexture(TDrawList& list, const TRect& r, TTexture* t, TDrawColor color = TDrawColor()) {
    if (!t || r.w <= 0 || r.h <= 0)
        return;
    TDrawTexture tex;
    tex.picture = t;
    // The quad ends at uMax and vMax instead of 1, so it shows the part of the texture that the
    // picture fills.
    list.addTexturedQuad(r, 0, 0, t->uMax(), t->vMax(), tex, color);
}


// The missing-image cross, 64 pixels square, in the cell's centre.
void drawMissingCross(TDrawList& list, const TRect& rect) {
    const int cx = rect.x + rect.w / 2, cy = rect.y + rect.h / 2;
    const TDrawColor red{220, 30, 30, 255};
    list.addFrame(TRect(cx - 32, cy - 32, 64, 64), red);
    list.addLine(float(cx - 32), float(cy - 32), float(cx + 32), float(cy + 32), red);
    list.addLine(float(cx + 32), float(cy - 32), float(cx - 32), float(cy + 32), red);
}

// A camera that shows box (already turned by orientation) whole in rect, looking at its centre.
void cellFitCamera(const TBoundBox& box, const TMatrix& orientation, const TRect& rect, TMatrix& projection,
                   TMatrix& modelView) {
    // The model is first moved so that its centre lies at the origin, and the same shift is
    // applied to the box. The eye found by fitView is therefore relative to that centre and is
    // taken off last.
    const TVec3 centre = box.extCentre();
    TMatrix view = orientation;
    view.translate(-centre.x, -centre.y, -centre.z);
    TBoundVolume centred;
    centred.setBox(box.extMin() - centre, box.extMax() - centre);
    const double aspect = double(std::max(rect.w, 1)) / std::max(rect.h, 1);
    // a is 22.5 degrees, and b follows from the shape of the cell. At 200 x 100 the aspect is 2,
    // so b = atan(0.4142 / 2), about 11.7 degrees; at 100 x 200 it is about 39.6. The lower limit
    // of 1 above keeps the division defined for an empty cell.
    const double a = kPi / 8, b = std::atan(std::tan(kPi / 8) / aspect);
    TFrustum frustum;
    TVec3 eye;
    centred.fitView(a, b, nullptr, &frustum, &eye, aspect, 1.1);
    frustum.getPerspectiveMatrix(projection);
    view.translate(-eye.x, -eye.y, -eye.z);
    modelView = view;
}

}  // namespace

void partBinLineLoop(TDrawList& list, const TRect& r, TDrawColor c) {
    const float x0 = float(r.x), y0 = float(r.y), x1 = float(r.x + r.w), y1 = float(r.y + r.h);
    list.addLine(x0, y0, x1, y0, c);
    list.addLine(x1, y0, x1, y1, c);
    list.addLine(x1, y1, x0, y1, c);
    list.addLine(x0, y1, x0, y0, c);
}

// The corner takes 30 percent of the cell, rounded up, and stays 15 pixels off the right and
// bottom edges. A 105 x 105 cell at the origin gives 31.5, so 32 pixels, placed at 58, 58. The
// small subtraction stops rounding noise just above a whole number from adding a pixel. Drawing
// and hit testing share this function, so they agree.
TRect partBinCornerRect(const TRect& cell) {
    const int w = int(std::ceil(cell.w * 0.3 - 1e-9));
    const int h = int(std::ceil(cell.h * 0.3 - 1e-9));
    return TRect(cell.x + cell.w - 15 - w, cell.y + cell.h - 15 - h, w, h);
}

// ---------------------------------------------------------------- thumbnail

TPartBinThumb::TPartBinThumb() = default;
TPartBinThumb::~TPartBinThumb() { release(); }

// client_ was built on *lists_, so it has to go first. The reset values make the next draw fit
// anew and ask for further frames.
void TPartBinThumb::release() {
    client_.reset();
    lists_.reset();
    fitGeneration_ = -1;
    painted_ = complete_ = false;
}

// Finds a camera for the part at this size. Bounds that are still partial give a provisional
// camera, but fitGeneration_ then stays at -1, so draw fits again on the next frame until the
// bounds are complete.
void TPartBinThumb::fit(TLDSubFile* subFile, const TMatrix& orientation, const TRect& rect) {
    TBoundBox box;
    bool complete = subFile->addPlacedBounds(box, orientation);
    TMatrix placed = orientation;
    if (complete) {
        // The part's own preview orientation (its HINTS) comes first, then the view's. Asked
        // only once the part and what it uses are loaded: the search walks their lines.
        TMatrix own;
        subFile->getBinMatrix(own);
        if (!own.isIdentity(false)) {
            // The first box was measured without the part's own turn, so it is thrown away and
            // measured again under the combined matrix; this second pass may again report missing
            // content.
            placed.mul(own, orientation);
            box = TBoundBox();
            complete = subFile->addPlacedBounds(box, placed);
        }
    }
    fitWidth_ = rect.w;
    fitHeight_ = rect.h;
    if (!box.valid)
        return;
    cellFitCamera(box, placed, rect, projection_, modelView_);
    if (lists_)
        lists_->setNeedTransform();
    // The value is just a marker, 0 for settled and -1 for open. The orientation's own generation
    // number is kept apart in fitOrientation_.
    fitGeneration_ = complete ? 0 : -1;
}

void TPartBinThumb::draw(TDrawList& list, const TRect& rect, TLDSubFile* subFile, const TLDrawColor* color,
                         const TMatrix& orientation, int orientationGeneration, bool& redraw) {
    // A part that did not resolve leaves the cell empty and asks for no further frame.
    if (!subFile || rect.w <= 0 || rect.h <= 0)
        return;
    TPartBin* bin = bin_;
    TLDrawManager* manager = managerOf(bin);
    if (!lists_) {
        lists_ = std::make_unique<TLDSubFileRenderHelper>(subFile, TLDSubFileRenderHelper::Flags());
        if (manager)
            lists_->setSettings(manager->settingsSnapshot());
        // The client holds a reference to *lists_ and its callback captures this, so the thumbnail
        // must stay at its address while the client lives.
        client_ = std::make_unique<TRenderHelperClient>(*lists_, [this] {
            if (onChange_)
                onChange_();
        });
        fitGeneration_ = -1;
    } else if (lists_->subFile() != subFile) {
        // The lists are reused for the new part instead of being built again; the camera belongs
        // to the old part and has to be fitted afresh.
        lists_->setSubFile(subFile);
        fitGeneration_ = -1;
    }
    lists_->setFixedColor(color);
    if (manager)
        lists_->setEdgeMaxVisDepth(manager->getEdgeMaxVisDist(rect.w, true));
    // Fitting walks the part's bounds, so it is repeated just for a changed orientation, a changed
    // cell size or a fit that is still open.
    if (fitGeneration_ < 0 || fitOrientation_ != orientationGeneration || fitWidth_ != rect.w ||
        fitHeight_ != rect.h) {
        fit(subFile, orientation, rect);
        fitOrientation_ = orientationGeneration;
    }
    if (fitGeneration_ < 0)
        redraw = true;
    // Both flags are set by paint3D. After a release they are false, so the first frame asks for a
    // second one, and requests go on until the paint hook reports that it is done.
    if (!painted_ || !complete_)
        redraw = true;
    list.paint3D(rect, *this, 0);
}

void TPartBinThumb::paint3D(const TRect& rect, int viewId) {
    (void)rect;
    (void)viewId;
    painted_ = true;
    if (!lists_ || !bin_ || !bin_->links().paintThumb) {
        // Nothing can be painted here, so the picture counts as complete; otherwise draw would ask
        // for new frames without end.
        complete_ = true;
        return;
    }
    complete_ = bin_->links().paintThumb(*lists_, projection_, modelView_);
}

// ---------------------------------------------------------------- base

bool TPartBinCellBase::isVisible(const TPartBinDisplayFilter* filter, bool showsWithoutFilter) {
    // The answer is also kept in passesFilter_. Without a filter the caller's showsWithoutFilter
    // decides; with one, a cell that has no item passes, because result starts as true.
    if (!filter) {
        passesFilter_ = showsWithoutFilter;
        return passesFilter_;
    }
    bool result = true;
    if (TPartBinItemBase* it = item())
        it->matchesFilter(*filter, result);
    passesFilter_ = result;
    return result;
}

TString TPartBinCellBase::getHint(int region) {
    (void)region;
    TPartBinItemBase* it = item();
    return it ? it->getHintText() : TString();
}

void TPartBinCellBase::drawOverlay(TDrawList& list, const TRect& rect, bool hot) {
    (void)hot;
    TPartBinItemBase* it = item();
    TPartBin* bin = binOf(grid_);
    // Part and usage cells are left out, so what follows concerns captions of the other kinds.
    if (!it || !bin || it->kind() == pbkPart || it->kind() == pbkUsage)
        return;
    // Items without a picture of their own show their name (a link its group's caption).
    TString name = it->getName();
    if (it->kind() == pbkGroupLink)
        if (TPartBinGroup* g = static_cast<TPartBinGroupItem*>(it)->child(); g && !g->caption.isEmpty())
            name = g->caption;
    caption_.updateText(name, bin->face(gfPartBinSearch));
    // Without a font there is nothing to measure or draw.
    if (!caption_.font())
        return;
    // Leaves at least 4 pixels on either side: in a cell 100 wide the text may take 92, and
    // centring then starts it at 4.
    caption_.fitWidth(rect.w - 8);
    const int w = caption_.measuredWidth();
    list.addText(caption_, rect.x + (rect.w - w) / 2, rect.y + 6, guiDrawColor("partBin_groupCaption"));
}

void TPartBinCellBase::drawHot(TDrawList& list, const TRect& rect, int region) {
    (void)region;
    partBinLineLoop(list, TRect(rect.x + 4, rect.y + 4, rect.w - 8, rect.h - 8), guiDrawColor("partBin_itemHot"));
}

// The fallback for items without a cell kind of their own; the item kinds below override it.
std::unique_ptr<TPartBinCellBase> TPartBinItemBase::createCell(TPartBinGroupGrid& grid) {
    return std::make_unique<TPartBinTextCell>(grid, *this);
}

std::unique_ptr<TPartBinCellBase> TPartBinItem::createCell(TPartBinGroupGrid& grid) {
    return std::make_unique<TPartBinItemCell>(grid, *this);
}

std::unique_ptr<TPartBinCellBase> TPartBinGroupItem::createCell(TPartBinGroupGrid& grid) {
    return std::make_unique<TPartBinGroupCell>(grid, *this);
}

// A tool without a prototype yields no cell, so the caller has to accept null. Otherwise the
// prototype decides between a 3D view and a flat picture.
std::unique_ptr<TPartBinCellBase> TPartBinToolItem::createCell(TPartBinGroupGrid& grid) {
    if (!prototype_)
        return nullptr;
    if (partBinToolShows3D(*prototype_))
        return std::make_unique<TPartBin3DPreview>(grid, *this);
    return std::make_unique<TPartBinPicturePreview>(grid, *this);
}

// ---------------------------------------------------------------- tools

TTexture* TPartBinToolItem::getIconTexture() {
    if (iconState_ != 0)
        return icon_.get();
    // State 0 means not tried, 1 loaded and 2 failed. Failure is noted before the attempt, so each
    // early return below leaves it in place and the file is not asked for again on the next frame.
    iconState_ = 2;
    TGuiTemplateManager* gui = guiTemplateManager();
    TResourceManager* resources = resourceManager();
    const TString path = gui ? gui->partBinItemImagePath(getName()) : TString();
    const TImageData* image = resources && !path.isEmpty() ? resources->loadImage(path, false) : nullptr;
    if (!image)
        return nullptr;
    icon_ = std::make_unique<TTexture>(image, true, false);
    iconState_ = 1;
    return icon_.get();
}

bool partBinToolFit(const TLDLineBase& line, const TMatrix& orientation, const TRect& rect, TMatrix& projection,
                    TMatrix& modelView) {
    // This test also guards the cast below: the line is treated as a TLDPointLine just because
    // partBinToolShows3D accepted it.
    if (!partBinToolShows3D(line) || rect.w <= 0 || rect.h <= 0)
        return false;
    const auto& shape = static_cast<const TLDPointLine&>(line);
    // Keeps the loop within two to four points, whatever count the line reports.
    const int n = std::clamp(int(shape.getBasePointCount()), 2, 4);
    TBoundBox box;
    box.clear();
    for (int i = 0; i < n; ++i) {
        const TVec3& p = shape.point(i);
        TPoint3 q(p.x, p.y, p.z);
        // The points are turned before they enter the box, because cellFitCamera expects a box
        // that is already in the view's orientation.
        q.transform(orientation);
        box.addPoint(q);
    }
    if (!box.valid)
        return false;
    cellFitCamera(box, orientation, rect, projection, modelView);
    return true;
}

void TPartBin3DPreview::draw(TDrawList& list, const TRect& rect, bool& redraw) {
    (void)redraw;
    TLDLineBase* prototype = tool_.prototype();
    if (!prototype)
        return;
    // Below the caption, a margin on the other sides.
    const int top = std::max(24, rect.h / 4), side = std::max(8, rect.w / 8);
    // In a 100 x 100 cell top is 25, side 12 and the bottom margin 12, which leaves 76 x 63 pixels
    // at 12, 25. In very small cells the remaining size drops to zero or below, and partBinToolFit
    // then refuses.
    const TRect inner(rect.x + side, rect.y + top, rect.w - 2 * side, rect.h - top - std::max(8, rect.h / 8));
    const TPartBinView& view = grid_.view();
    // The result is kept, failure included, until the view's generation or the inner size changes,
    // so an unsuitable line is not measured again on each frame.
    if (fitGeneration_ != view.generation() || fitWidth_ != inner.w || fitHeight_ != inner.h) {
        fitted_ = partBinToolFit(*prototype, view.orientation(), inner, projection_, modelView_);
        fitGeneration_ = view.generation();
        fitWidth_ = inner.w;
        fitHeight_ = inner.h;
    }
    if (fitted_)
        list.paint3D(inner, *this, 0);
}

void TPartBin3DPreview::paint3D(const TRect& rect, int viewId) {
    (void)rect;
    (void)viewId;
    TPartBin* bin = binOf(grid_);
    TLDLineBase* prototype = tool_.prototype();
    if (!bin || !prototype || !bin->links().paintLine)
        return;
    TLDrawManager* manager = managerOf(bin);
    // The prototype is painted in the current main colour; without a manager the hook receives a
    // null colour and has to cope with it.
    bin->links().paintLine(*prototype, manager ? manager->colors().getCurMainColor() : nullptr, projection_, modelView_);
}

void TPartBinPicturePreview::drawOverlay(TDrawList& list, const TRect& rect, bool hot) {
    TTexture* t = tool_.getIconTexture();
    if (t && t->imageWidth() > 0 && t->imageHeight() > 0) {
        // Inside the cell less 6 pixels each side and below the caption, proportions kept, at
        // most twice its size.
        const TRect in(rect.x + 6, rect.y + 6, rect.w - 12, rect.h - 12);
        // The smallest of the three factors wins. In a 100 x 100 cell the free area is 88 x 88: a
        // 32 x 32 picture could grow 2.75 times but stops at 2, giving 64 x 64, while a 176 x 88
        // picture shrinks by half to 88 x 44.
        const double s = std::min({double(in.w) / t->imageWidth(), double(in.h) / t->imageHeight(), 2.0});
        const int w = int(t->imageWidth() * s), h = int(t->imageHeight() * s);
        drawTexture(list, TRect(in.x + (in.w - w) / 2, in.y + (in.h - h) / 2, w, h), t);
    } else if (tool_.iconFailed()) {
        drawMissingCross(list, rect);
    }
    // Comes after the picture, so the caption lies on top where the two overlap.
    TPartBinToolCell::drawOverlay(list, rect, hot);
}

// ---------------------------------------------------------------- part entry

TPartBinItemBase* TPartBinItemCell::item() const { return &entry_; }

// An entry's own colour wins over the current main colour, so entries without one follow the
// user's choice. Null means that no manager is at hand.
const TLDrawColor* TPartBinItemCell::color() const {
    TLDrawManager* manager = managerOf(binOf(grid_));
    if (!manager)
        return nullptr;
    if (entry_.hasColor())
        return manager->getColor(uint32_t(entry_.colorCode()), true);
    return manager->colors().getCurMainColor();
}

// An empty edit caption marks a part that cannot be edited. hitRegion and the edit icon both
// depend on this, so the corner reacts just where the icon may be shown.
bool TPartBinItemCell::canEdit() const {
    TLDSubFile* s = entry_.getSubFile();
    return s && !s->getEditCaption().isEmpty();
}

int TPartBinItemCell::hitRegion(int x, int y, const TRect& cell) {
    if (!canEdit())
        return 0;
    const TRect c = partBinCornerRect(cell);
    // The right and bottom limits are exclusive: with a corner at 58 and 32 pixels wide, x = 89 is
    // inside and 90 is not.
    return x >= c.x && y >= c.y && x < c.x + c.w && y < c.y + c.h ? 1 : 0;
}

TString TPartBinItemCell::getHint(int region) {
    if (region == 1) {
        TLDSubFile* s = entry_.getSubFile();
        return s ? s->getEditCaption() : TString();
    }
    return entry_.getHintText();
}

void TPartBinItemCell::draw(TDrawList& list, const TRect& rect, bool& redraw) {
    // Setting a part up (resolving, first lists) waits for a later frame once this one is full.
    if (!thumb_.started() && !grid_.mayStartThumb()) {
        redraw = true;
        return;
    }
    TPartBinView& view = grid_.view();
    // The thumbnail reads its bin when it draws, to find the manager and the paint hook, so this
    // has to be set before the draw call.
    thumb_.setBin(binOf(grid_));
    // The callback keeps a plain pointer to the window and not to the cell, so the window has to
    // outlive the thumbnail.
    thumb_.setOnChange([w = &grid_.window()] { w->invalidate(); });
    thumb_.draw(list, rect, entry_.resolveSubFile(false), color(), view.orientation(), view.generation(), redraw);
}

void TPartBinItemCell::drawOverlay(TDrawList& list, const TRect& rect, bool hot) {
    TPartBin* bin = binOf(grid_);
    if (!bin)
        return;
    // Without the renderer's hot tracking the edit icon of every editable part stays shown.
    if (canEdit() && (hot || !bin->rendererAllowsHotTracking()))
        drawTexture(list, partBinCornerRect(rect), bin->image(giPartBinEdit));
    const bool large = partBinUsesLargeFont(rect.w);
    // A count of zero or less shows no number.
    if (entry_.count() > 0) {
        countText_.updateText(TString(long(entry_.count())), bin->face(large ? gfPartBinPartCntS1 : gfPartBinPartCntS2));
        const int w = countText_.measuredWidth();
        list.addText(countText_, rect.x + rect.w - 8 - w, rect.y + 8, guiDrawColor("partBin_partCnt"));
    }
    TLDSubFile* s = entry_.getSubFile();
    if (grid_.window().showUnofficialLabel() && s && s->isUnofficialPart()) {
        unOffText_.updateText(TString("unOff"), bin->face(large ? gfPartBinItemKindS1 : gfPartBinItemKindS2));
        // The line height is needed to set the text above the bottom edge, so the label is left
        // out without a font.
        if (TFontTexture* f = unOffText_.font()) {
            const int w = unOffText_.measuredWidth();
            // Unofficial parts from an MPD file get a colour of their own, to tell them from those
            // in separate files.
            const bool mpd = s->file() && s->file()->isMPD();
            list.addText(unOffText_, rect.x + rect.w - 8 - w, rect.y + rect.h - 8 - f->lineHeight(),
                    guiDrawColor(mpd ? "partBin_unOffMPDItem" : "partBin_unOffItem"));
        }
    }
}

void TPartBinItemCell::drawHot(TDrawList& list, const TRect& rect, int region) {
    // In the edit corner two frames appear, one round the corner and one round the cell.
    if (region == 1)
        partBinLineLoop(list, partBinCornerRect(rect), guiDrawColor("partBin_itemHot"));
    TPartBinCellBase::drawHot(list, rect, region);
}

// In region 0 the part becomes the work part and is then dragged, swapped in or inserted; in
// region 1 it is opened for editing. The result tells whether the click led to something.
bool TPartBinItemCell::activate(int region, bool insertFlag) {
    TLDSubFile* subFile = entry_.resolveSubFile(false);
    TEditManager* edit = editManager();
    if (!subFile || !edit)
        return false;
    if (region == 0) {
        edit->setWorkPart(subFile, true);
        TLDrawManager* manager = managerOf(binOf(grid_));
        TLDrawColor* c = entry_.hasColor() && manager ? manager->getColor(uint32_t(entry_.colorCode()), true) : nullptr;
        if (c)
            edit->setWorkColor(c);
        // Without the insert flag a drag begins. The work part was set before, since the drag
        // operation itself is given just its kind and the window.
        if (!insertFlag) {
            if (TEnvironmentManager* env = environmentManager())
                env->beginDragOp(std::make_unique<TDragOp>(dragWorkPart, &grid_.window()));
            return true;
        }
        TEditManagerSession* session = edit->currentSession();
        if (!session)
            return false;
        TEditSelection* sel = session->selection();
        // With a selection, the selected parts are swapped for this one instead of adding a new
        // part. An entry without a colour uses the work colour here, while the insertion below
        // passes null and leaves the choice to the session.
        if (sel && sel->count() > 0) {
            session->replaceSelectedParts(subFile, c ? c : edit->workColor());
            return true;
        }
        return session->insertWorkPart(nullptr, c);
    }
    if (region == 1) {
        // A part that is already open is brought to the front, so that it does not get a second
        // session.
        if (TEditManagerSession* open = edit->sessionOf(subFile)) {
            edit->setCurrentSession(open, false);
            return true;
        }
        const TLDFile* file = subFile->file();
        // A part from the default template location needs the user's consent first; a refusal ends
        // here with nothing opened. Without an environment manager there is nobody to ask, and the
        // session is opened.
        if (file && file->locationKind() == lkDefTemplate)
            if (TEnvironmentManager* env = environmentManager(); env && !env->notice(0))
                return false;
        return edit->addSession(subFile, false) != nullptr;
    }
    return false;
}

// Uses a work part record of its own, so unlike activate it does not call setWorkPart or
// setWorkColor on the editor.
bool TPartBinItemCell::insert() {
    TLDSubFile* subFile = entry_.resolveSubFile(false);
    TEditManager* edit = editManager();
    if (!subFile || !edit)
        return false;
    TWorkPart record;
    record.setSubFile(subFile);
    return edit->insertWorkPartInSession(record);
}

// ---------------------------------------------------------------- group link

TPartBinGroupCell::TPartBinGroupCell(TPartBinGroupGrid& grid, TPartBinGroupItem& link)
    : TPartBinCellBase(grid), link_(link) {}
TPartBinGroupCell::~TPartBinGroupCell() = default;

TPartBinItemBase* TPartBinGroupCell::item() const { return &link_; }

// A group cannot be inserted into a model, so that request is refused; a plain click moves the
// view into the linked group.
bool TPartBinGroupCell::activate(int region, bool insert) {
    (void)region;
    if (insert)
        return false;
    TPartBinGroup* g = link_.owner() ? link_.owner()->bin().linkedGroup(&link_) : nullptr;
    return g && grid_.view().pushGroup(g);
}

// The lookup through the bin is made while the link has neither a child nor a failed or finished
// load behind it. After that the stored child is returned, null included, which keeps the repeated
// calls while drawing cheap.
TPartBinGroup* TPartBinGroupCell::group() const {
    if (link_.child() || link_.loadTried() || !link_.owner())
        return link_.child();
    return link_.owner()->bin().linkedGroup(&link_);
}

TTexture* TPartBinGroupCell::picture() {
    TPartBinGroup* g = group();
    // While the group is not available the state stays 0, so the picture is tried again once the
    // group is there.
    if (pictureState_ != 0 || !g)
        return picture_.get();
    // State 1 means settled, either loaded or with no picture named; state 2 means that a picture
    // was named but could not be shown. Setting 2 ahead of the checks lets each early return below
    // count as a failure.
    pictureState_ = 1;
    if (g->picture.isEmpty())
        return nullptr;
    pictureState_ = 2;
    TPartBin& bin = g->bin();
    const TString file = bin.groupFile(*g);
    const int slash = file.findLast(u'\\');
    TString name = g->picture.trimmed();
    name.replaceChar(u'/', u'\\');
    // A name from a shareable file: it must stay beside its group file, inside the folder.
    if (slash < 0 || !TPartBin::isSafeKey(name) || name.find(TString("..")) >= 0 ||
        !file.startsWith(bin.partBinDir()))
        return nullptr;
    TResourceManager* resources = resourceManager();
    // Taking slash + 1 characters keeps the trailing backslash, so the picture's name can be
    // joined on directly. With the last backslash at index 5, the first six characters are kept.
    const TImageData* image = resources ? resources->loadImage(file.mid(0, slash + 1) + name, false) : nullptr;
    if (!image)
        return nullptr;
    picture_ = std::make_unique<TTexture>(image, true, false);
    pictureState_ = 1;
    return picture_.get();
}

// Shows the group's mascot part as a 3D thumbnail, in the same way as a part cell does. Groups
// without a mascot, or with one that is not a part, stay without a thumbnail and show just their
// overlay.
void TPartBinGroupCell::draw(TDrawList& list, const TRect& rect, bool& redraw) {
    TPartBinGroup* g = group();
    if (!g)
        return;
    // A picture of its own (or the cross of a missing one) stands in for the mascot.
    if (!g->picture.isEmpty())
        return;
    TPartBinItemBase* mascot = g->getMascotItem();
    if (!mascot || !mascot->isPartEntry())
        return;
    // The same limit as for part cells: a thumbnail not yet started waits for a later frame when
    // this one has no room left.
    if (!thumb_.started() && !grid_.mayStartThumb()) {
        redraw = true;
        return;
    }
    // The cast relies on the isPartEntry test above.
    auto* entry = static_cast<TPartBinItem*>(mascot);
    TLDrawManager* manager = managerOf(binOf(grid_));
    const TLDrawColor* c = nullptr;
    if (manager)
        c = entry->hasColor() ? manager->getColor(uint32_t(entry->colorCode()), true) : manager->colors().getCurMainColor();
    TPartBinView& view = grid_.view();
    thumb_.setBin(binOf(grid_));
    thumb_.setOnChange([w = &grid_.window()] { w->invalidate(); });
    thumb_.draw(list, rect, entry->resolveSubFile(false), c, view.orientation(), view.generation(), redraw);
}

// The order sets what lies on top: first the picture or the cross, then the caption, and last the
// group icon in the lower right corner.
void TPartBinGroupCell::drawOverlay(TDrawList& list, const TRect& rect, bool hot) {
    if (TTexture* t = picture(); t && t->imageWidth() > 0 && t->imageHeight() > 0) {
        // Centred in the cell less 6 pixels each side, proportions kept, at most twice its size.
        const TRect in(rect.x + 6, rect.y + 6, rect.w - 12, rect.h - 12);
        const double s = std::min({double(in.w) / t->imageWidth(), double(in.h) / t->imageHeight(), 2.0});
        const int w = int(t->imageWidth() * s), h = int(t->imageHeight() * s);
        drawTexture(list, TRect(in.x + (in.w - w) / 2, in.y + (in.h - h) / 2, w, h), t);
    } else if (pictureFailed()) {
        drawMissingCross(list, rect);
    }
    TPartBinCellBase::drawOverlay(list, rect, hot);
    TPartBin* bin = binOf(grid_);
    TTexture* icon = bin ? bin->imageOrCross(giPartBinGroup, groupIconSide) : nullptr;
    if (!icon || icon->imageWidth() <= 0 || icon->imageHeight() <= 0)
        return;
    // The icon fills up to a third of the cell in either direction and keeps its proportions. For
    // a 100 x 80 cell and a 16 x 16 icon the height decides: 26.4 / 16 = 1.65, so 26 x 26 pixels
    // at 66, 46. Its alpha of 128 lets the picture below show through.
    const double s = std::min(0.33 * rect.h / icon->imageHeight(), 0.33 * rect.w / icon->imageWidth());
    const int w = int(icon->imageWidth() * s), h = int(icon->imageHeight() * s);
    drawTexture(list, TRect(rect.x + rect.w - 8 - w, rect.y + rect.h - 8 - h, w, h), icon,
                TDrawColor{255, 255, 255, 128});
}
