/*
 * Turns a session's document into rows of text, lays them out in two columns and draws them.
 * layout() settles the fonts, empties the rows and calls the subclass's fillRows(), which appends
 * rows through addRow() and addRow2() while moving the height on; it then measures the texts and
 * sets the positions that draw() reads. So draw() shows whatever the last layout() left, and fresh
 * figures need another layout(). installDocInfoTables() registers one maker for each of three
 * content kinds, through which a session gets its table.
 */
#include "view/TDocInfoRows.h"

#include <algorithm>
#include <clocale>
#include <cmath>

#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "gui/TGuiTemplateManager.h"
#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDSubFile.h"
#include "ldraw/model/TSubFileStats.h"
#include "render/font/TFontTexture.h"

namespace {

// A text without a font counts as 0 wide, and a negative width is raised to 0 so that it cannot
// pull a column out of place. getSize() has to run before width() is read.
int measure(TGLText& text) {
    if (!text.font())
        return 0;
    text.getSize();
    return std::max(text.width(), 0);
}

// The second figure goes in parentheses: 12 and 5 give "12 (5)".
TString counts(int first, int second) {
    TString s;
    s.appendInt(first);
    s += " (";
    s.appendInt(second);
    s += ")";
    return s;
}

TString count(int n) {
    TString s;
    s.appendInt(n);
    return s;
}

TString size3(int x, int y, int z) {
    TString s;
    s.appendInt(x);
    s += "x";
    s.appendInt(y);
    s += "x";
    s.appendInt(z);
    return s;
}

}  // namespace

// One given face is enough to switch off the GUI font set; the other one then stays null and its
// line height is 0. With both null, the next prepareFonts() fetches the GUI faces again.
void TInfoPanelBase::setFonts(TFontTexture* heading, TFontTexture* text) {
    headingFont_ = heading;
    textFont_ = text;
    fontsGiven_ = heading || text;
}

// Runs at every layout(), so the faces follow the template manager's present fonts. Without a
// manager both become null and the line heights 0.
void TInfoPanelBase::prepareFonts() {
    if (fontsGiven_)
        return;
    TGuiTemplateManager* templates = guiTemplateManager();
    headingFont_ = templates ? templates->fonts()[gfDocInfoPanelCap].face() : nullptr;
    textFont_ = templates ? templates->fonts()[gfDocInfoPanelText].face() : nullptr;
}

int TInfoPanelBase::headingLineHeight() const { return headingFont_ ? headingFont_->lineHeight() : 0; }

int TInfoPanelBase::textLineHeight() const { return textFont_ ? textFont_->lineHeight() : 0; }

// Callers write h += addRow(h, ...): the old h becomes the row's top, and the answer moves h past
// the row.
int TInfoPanelBase::addRow(int top, const TString& caption) {
    Row& row = rows_.emplace_back();
    row.caption.updateText(caption, headingFont_);
    row.top = top;
    return headingLineHeight();
}

int TInfoPanelBase::addRow2(int top, const TString& caption, const TString& value) {
    Row& row = rows_.emplace_back();
    row.caption.updateText(caption, textFont_);
    row.value.updateText(value, textFont_);
    row.hasValue = true;
    row.top = top;
    return textLineHeight();
}

void TInfoPanelBase::layout(int& width, int& height) {
    prepareFonts();
    rows_.clear();
    height = 0;
    fillRows(height);
    width = 0;
    // Two passes, because right-aligned values and centred headings need the final width, which is
    // known only after the widest row has been measured.
    for (Row& row : rows_) {
        row.captionWidth = measure(row.caption);
        row.valueWidth = row.hasValue ? measure(row.value) : 0;
        // Keeps at least 20 between a caption and its value: a caption of 60 with a value of 30
        // asks for 110, and a heading of 130 would still widen the table to 130.
        width = std::max(width, row.captionWidth + (row.hasValue ? row.valueWidth + 20 : 0));
    }
    for (Row& row : rows_) {
        if (row.hasValue) {
            row.captionLeft = 0;
            // In a table 130 wide, a value of 30 starts at 100 and a heading of 50 at 40.
            row.valueLeft = width - row.valueWidth;
        } else {
            row.captionLeft = (width - row.captionWidth) / 2;
            row.valueLeft = 0;
        }
    }
}

void TInfoPanelBase::draw(TDrawList& list, int x, int y, TDrawColor color) {
    for (Row& row : rows_) {
        // A row's top is its upper edge while the text is placed by its baseline, hence the face's
        // baseline is added.
        if (TFontTexture* face = row.caption.font())
            list.addText(*face, row.caption.currentGlyphs(), float(x + row.captionLeft),
                         float(y + row.top + face->baseline()), color);
        if (!row.hasValue)
            continue;
        if (TFontTexture* face = row.value.font())
            list.addText(*face, row.value.currentGlyphs(), float(x + row.valueLeft),
                         float(y + row.top + face->baseline()), color);
    }
}

// Without a session or subfile no row is added and h stays as it came in, so layout() answers a
// size of 0 by 0.
void TModelInfoPanel::fillRows(int& h) {
    TLDSubFile* subFile = session_ ? session_->subFile() : nullptr;
    if (!subFile)
        return;
    // The session takes its last step when its current one is not set yet.
    const int step = session_->getCurStep();
    TEditSelection* selection = session_->selection();
    const bool anySelected = selection && selection->count() > 0;
    int stamp = 0;
    if (anySelected) {
        // The selection is stamped before its stamp is read, so that getModelStats() gets the
        // number of this marking. With nothing selected it gets 0 and the "Selection" rows are
        // left out.
        selection->stampSelected();
        stamp = int(selection->stamp());
    }
    TSubFileStats s;
    subFile->getModelStats(s, true, step, stamp);

    // One heading line of space parts the blocks. addCounts captures h by reference, so each block
    // continues where the previous one ended.
    const int gap = headingLineHeight();
    // A heading, then its figures for the selection (when any), the step and the model.
    auto addCounts = [&](const char* heading, const TString& selected, const TString& step,
                         const TString& model) {
        h += addRow(h, TString(heading));
        if (anySelected)
            h += addRow2(h, TString("Selection"), selected);
        h += addRow2(h, TString("Step"), step);
        h += addRow2(h, TString("Model"), model);
    };
    addCounts("Parts", counts(s.selectedPartRefs, s.selectedParts), counts(s.stepPartRefs, s.stepParts),
              counts(s.visiblePartRefs, s.visibleParts));
    h += gap;
    addCounts("Sub models", counts(s.selectedModelRefs, s.selectedModels), counts(s.stepModelRefs, s.stepModels),
              counts(s.visibleModelRefs, s.visibleModels));
    h += gap;
    addCounts("Colors", count(s.selectedColours), count(s.stepColours), count(s.visibleColours));

    h += gap;
    h += addRow(h, TString("Size (XxYxZ)"));
    h += addRow2(h, TString("in bricks"), size3(s.sizeStudsX, s.sizeBricksY, s.sizeStudsZ));
    h += addRow2(h, TString("in mm"), size3(s.sizeMmX, s.sizeMmY, s.sizeMmZ));
}

// NaN and infinity are shown as 0. The number is formatted with a point first, and that point is
// then replaced by the C locale's separator, so 2.5 reads "2,5" under a locale with a comma; an
// empty separator falls back to the point.
TString TSpringInfoPanel::numText(double value) {
    std::string t = TString(std::isfinite(value) ? value : 0.0, 2, true, true).toUtf8();
    const lconv* conv = std::localeconv();
    const char* point = conv && conv->decimal_point && *conv->decimal_point ? conv->decimal_point : ".";
    const size_t at = t.find('.');
    if (at != std::string::npos)
        t.replace(at, 1, point);
    return TString(t.c_str());
}

// With unit 20 and limit 0.5, a length of 50 is 2.5 units and gives 3, while 49 is 2.45 and gives
// 2. With unit 24 the limit 0.33 lies just below a third, so that 32 (1.333 units) gives 2 despite
// inexact division.
int TSpringInfoPanel::bricks(double length, double unit, double roundUpFrom) {
    const double n = length / unit;
    const double whole = std::floor(n);
    return int(whole) + (n - whole >= roundUpFrom ? 1 : 0);
}

// The spring and path tables: a text line below each heading, a heading line before each
// further heading.
void TSpringInfoPanel::fillRows(int& h) {
    // A missing session, subfile or generator, or a generator that has no facts to give, leaves
    // the table empty.
    TLDSubFile* subFile = session_ ? session_->subFile() : nullptr;
    const TGeneratorBase* generator = subFile ? subFile->generator() : nullptr;
    TGenInfoFacts f;
    if (!generator || !generator->getInfoFacts(f))
        return;
    // One ldu is 0.4 mm, so 100 ldu read "40mm"; the size rows below divide by 2.5, which is the
    // same factor.
    auto len = [](double ldu) { return numText(ldu * 0.4) + TString("mm"); };
    const int gap = headingLineHeight();
    h += addRow(h, TString("Spring length"));
    h += textLineHeight();
    h += addRow2(h, TString("Available"), len(f.pointDistance));
    h += addRow2(h, TString("Used"), len(f.usedLength));

    h += gap;
    h += addRow(h, TString("Misc"));
    h += textLineHeight();
    h += addRow2(h, TString("Sections"), count(f.sections));
    h += addRow2(h, TString("Windings"), numText(f.windings));
    h += addRow2(h, TString("Sub parts"), counts(f.caps, f.capParts));

    h += gap;
    h += addRow(h, TString("Spring size (XxYxZ)"));
    h += textLineHeight();
    // The width serves for both X and Z, and the height is the used length, not the available one.
    // Width 30 and used length 50 give 12x20x12 in mm and 2x2x2 in bricks.
    const double w = f.width, height = f.usedLength;
    const TString x("x");
    h += addRow2(h, TString("In ldu"), numText(w) + x + numText(height) + x + numText(w));
    h += addRow2(h, TString("In mm"), numText(w / 2.5) + x + numText(height / 2.5) + x + numText(w / 2.5));
    h += addRow2(h, TString("In bricks"), size3(bricks(w, 20, 0.5), bricks(height, 24, 0.33), bricks(w, 20, 0.5)));
}

TString TPathInfoPanel::mmText(double ldu) {
    TString s;
    s.appendInt(int(std::round(ldu / 2.5)));
    s += " mm";
    return s;
}

void TPathInfoPanel::brickCounts(double dx, double dy, double dz, int& bx, int& by, int& bz) {
    bx = TSpringInfoPanel::bricks(dx, 20, 0.5);
    by = TSpringInfoPanel::bricks(dy, 24, 0.33);
    bz = TSpringInfoPanel::bricks(dz, 20, 0.5);
}

void TPathInfoPanel::fillRows(int& h) {
    TLDSubFile* subFile = session_ ? session_->subFile() : nullptr;
    const TGeneratorBase* generator = subFile ? subFile->generator() : nullptr;
    TGenInfoFacts f;
    const TLDLoadState state = subFile ? subFile->loadState() : lsReady;
    // Set before the early return, so the flag is renewed even when the generator has no facts
    // yet. Without a subfile it becomes false.
    waiting_ = generator && (state == lsLoading || state == lsNeedsPrep || state == lsInPrep);
    if (!generator || !generator->getInfoFacts(f))
        return;
    const int gap = headingLineHeight();
    h += addRow(h, TString("Length"));
    h += textLineHeight();
    h += addRow2(h, TString("Path"), mmText(f.pathLength));
    h += addRow2(h, TString("Drawn"), mmText(f.drawnLength));
    h += addRow2(h, TString("Part"), mmText(f.shownLength));
    if (f.hasLengthText)
        h += addRow2(h, TString("Display"), f.lengthText);

    h += gap;
    h += addRow(h, TString("Pieces"));
    h += textLineHeight();
    h += addRow2(h, TString("Segments"), count(f.segments));
    h += addRow2(h, TString("Parts"), counts(f.pieces, f.pieceParts));

    h += gap;
    h += addRow(h, TString("Size (XxYxZ)"));
    h += textLineHeight();
    // The bounds are brought up to date before the box is read, or the size could be that of an
    // earlier state.
    subFile->refreshBounds();
    const TBoundBox& box = subFile->boundVolume();
    double d[3] = {0, 0, 0};
    // An invalid box leaves the extents at 0, and the size rows then read "0x0x0".
    if (box.valid) {
        const TVec3 lo = box.extMin(), hi = box.extMax();
        d[0] = double(hi.x) - lo.x;
        d[1] = double(hi.y) - lo.y;
        d[2] = double(hi.z) - lo.z;
    }
    int bx = 0, by = 0, bz = 0;
    brickCounts(d[0], d[1], d[2], bx, by, bz);
    h += addRow2(h, TString("In bricks"), size3(bx, by, bz));
    // Rounded up, unlike the lengths above: an extent of 101 ldu gives 41 here, where mmText()
    // gives 40.
    h += addRow2(h, TString("In mm"), size3(int(std::ceil(d[0] / 2.5)), int(std::ceil(d[1] / 2.5)),
                                            int(std::ceil(d[2] / 2.5))));
}

void installDocInfoTables() {
    setInfoSourceMaker(clPathPart, [](TEditManagerSession& session) -> std::unique_ptr<TSessionInfoSource> {
        return std::make_unique<TPathInfoPanel>(&session);
    });
    setInfoSourceMaker(clSpringPart, [](TEditManagerSession& session) -> std::unique_ptr<TSessionInfoSource> {
        return std::make_unique<TSpringInfoPanel>(&session);
    });
    setInfoSourceMaker(clModel, [](TEditManagerSession& session) -> std::unique_ptr<TSessionInfoSource> {
        return std::make_unique<TModelInfoPanel>(&session);
    });
}
