/*
 * Edits the colour and up to four points of one geometry line. Loading fills the text fields,
 * flipping rearranges only those fields, and applying reads them back into a single mutation that
 * is committed as one change. Each coordinate keeps its full float beside the text shown for it,
 * so the rounding on display does not leak into the model.
 */
#include "dialogs/meta/TGeomLinePropsDlg.h"

#include <wx/textctrl.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

#include "dialogs/common/TControlTransfer.h"
#include "dialogs/common/TTransferText.h"
#include "edit/TChangeItems.h"
#include "foundation/TNotifyKinds.h"
#include "foundation/wx/WxString.h"
#include "ldraw/model/TLDGeometryLines.h"

namespace {

// The cast is unchecked; it relies on runGeomLinePropsDlg having turned away lines of other
// classes.
TLDPointLine* pointLine(TLDLineBase* line) { return static_cast<TLDPointLine*>(line); }

// Points that change places when the winding flips: a conditional line keeps its control points.
int flipCount(const TLDPointLine* line) { return line->lineType == 5 ? 2 : line->getPointCount(); }

}  // namespace

void TGeomLinePropsDlg::buildRows() {
    TLDPointLine* line = pointLine(this->line());
    // The clamp keeps every index inside the four-element arrays used when flipping and applying.
    pointCount_ = std::min(std::max(line->getPointCount(), 0), 4);
    colour_ = addLabelledText(0, 0, TString("Color"), TString("LDraw color code for this line"));
    for (int i = 0; i < pointCount_; ++i) {
        TString caption;
        line->getPointCaption(caption, i);
        addXYZRow(points_[i][0].field, points_[i][1].field, points_[i][2].field, 0, i + 1, caption);
    }
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { flipWinding(); },
         addButton(TString("Flip winding"), TString("Change the winding order of the given points.")));
}

// Untouched text returns the stored float: 0.12345 shown as 0.123 stays 0.12345. Edited text is
// parsed with the user's decimal mark, and text that does not parse counts as 0.
float TGeomLinePropsDlg::read(const Coordinate& c) const {
    const wxString text = c.field->GetValue();
    if (text == c.shown)
        return c.exact;
    double v = 0;
    return transfertext::readDecimal(fromWxString(text), userDecimalMark(), v) ? float(v) : 0.0f;
}

void TGeomLinePropsDlg::write(Coordinate& c, float value) {
    c.exact = value;
    c.shown = toWxString(transfertext::writeDecimal(value, 3, userDecimalMark()));
    c.field->ChangeValue(c.shown);
}

void TGeomLinePropsDlg::loadValues() {
    TLDPointLine* line = pointLine(this->line());
    colour_->ChangeValue(wxString::Format(wxS("%u"), unsigned(line->colourCode())));
    for (int i = 0; i < pointCount_; ++i) {
        const TVec3& p = line->point(i);
        write(points_[i][0], p.x);
        write(points_[i][1], p.y);
        write(points_[i][2], p.z);
    }
}

void TGeomLinePropsDlg::setInitialFocus() { colour_->SetFocus(); }

// Reverses the first n points: three points A, B, C become C, B, A, while a type 5 line swaps only
// its first two. All values are read before any is written, since writing overwrites the fields
// still needed.
void TGeomLinePropsDlg::flipWinding() {
    const int n = std::min(flipCount(pointLine(line())), pointCount_);
    float values[4][3];
    for (int i = 0; i < n; ++i)
        for (int axis = 0; axis < 3; ++axis)
            values[i][axis] = read(points_[i][axis]);
    for (int i = 0; i < n; ++i)
        for (int axis = 0; axis < 3; ++axis)
            write(points_[i][axis], values[n - 1 - i][axis]);
}

void TGeomLinePropsDlg::applyValues() {
    const std::string text = fromWxString(colour_->GetValue()).trimmed().toUtf8();
    char* end = nullptr;
    errno = 0;
    const unsigned long code = std::strtoul(text.c_str(), &end, 10);
    // The explicit limit matters where unsigned long has 64 bits. Empty, negative, overflowing or
    // partly numeric text fails here and colour 0 is committed.
    const bool number = !text.empty() && text[0] != '-' && end && *end == '\0' && errno == 0 && code <= 0xFFFFFFFFul;
    TVec3 points[4];
    for (int i = 0; i < pointCount_; ++i) {
        points[i].x = read(points_[i][0]);
        points[i].y = read(points_[i][1]);
        points[i].z = read(points_[i][2]);
    }
    commitItem(std::make_unique<TLinePointsMutation>(line(), number ? uint32_t(code) : 0u, points),
               nkChangeGeomLine);
}

bool runGeomLinePropsDlg(wxWindow* parent, TLDLineBase* line, TEditManagerSession* session) {
    auto* points = dynamic_cast<TLDPointLine*>(line);
    if (!points)
        return false;
    TString caption;
    points->getTypeCaption(caption);
    return runMetaLineDlg<TGeomLinePropsDlg, TLDPointLine>(parent, line, session, caption + TString(" properties"));
}
