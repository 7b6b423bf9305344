/*
 * Gives the placement dialogs a common way to build number fields and to move numbers between them
 * and the code. Points go through writeField and readField axis by axis, so all dialogs share the
 * user's decimal mark and the same treatment of bad input. Space conversion and the clip actions
 * are built on these: they read a point from the three fields, change it and write it back.
 */
#include "dialogs/placement/TPlacementFields.h"

#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>

#include "dialogs/common/TControlTransfer.h"
#include "dialogs/common/TTransferText.h"
#include "dialogs/placement/TPlacementLogic.h"
#include "dialogs/placement/TPosOriClipCtrl.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "foundation/wx/WxString.h"

namespace placementui {

void writeField(wxTextCtrl* field, double value, int decimals) {
    // Infinity and NaN have no text that could be read back as a number, so they are shown as 0.
    if (!std::isfinite(value))
        value = 0;
    // ChangeValue, unlike SetValue, sends no text event, so filling a field does not look like
    // typing to its handlers.
    field->ChangeValue(toWxString(transfertext::writeDecimal(value, decimals, userDecimalMark())));
}

double readField(wxTextCtrl* field) {
    double v = 0;
    // Uses the same decimal mark as writeField, so a written value can be read again.
    if (!transfertext::readDecimal(fromWxString(field->GetValue()).trimmed(), userDecimalMark(), v) || !std::isfinite(v))
        return 0;
    return v;
}

void writePoint(wxTextCtrl* const fields[3], const TPoint3& p, int decimals) {
    writeField(fields[0], p.x, decimals);
    writeField(fields[1], p.y, decimals);
    writeField(fields[2], p.z, decimals);
}

TPoint3 readPoint(wxTextCtrl* const fields[3]) {
    return TPoint3(readField(fields[0]), readField(fields[1]), readField(fields[2]));
}

wxTextCtrl* newField(wxWindow* parent, const char* tip, const char* name) {
    auto* f = new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                             wxDefaultValidator, wxString::FromUTF8(name));
    f->SetToolTip(tr(tip));
    return f;
}

// Converts what the fields show, not a stored point, so typed values are included and the result
// is kept to three decimals.
void convertPointFields(TEditManagerSession& session, wxTextCtrl* const fields[3], bool toModel) {
    TPoint3 p = readPoint(fields);
    session.convertMainItemPoint(p, toModel, true);
    writePoint(fields, p, 3);
}

void followSpaceSwitch(TEditManagerSession* session, bool loading, wxTextCtrl* const fields[3], bool toModel) {
    // While loading, the fields already get values in the right space; converting them again would
    // shift the point.
    if (!loading && session)
        convertPointFields(*session, fields, toModel);
}

// Hands the new field and switch back through the reference parameters; the caller still has to
// place the returned sizer.
wxBoxSizer* newColorRow(wxWindow* parent, const char* tip, int fieldFlags, wxTextCtrl*& field, wxCheckBox*& hex) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    field = new wxTextCtrl(parent, wxID_ANY);
    field->SetToolTip(tr(tip));
    row->Add(field, 1, fieldFlags, 5);
    hex = new wxCheckBox(parent, wxID_ANY, tr("Hexadecimal"));
    hex->SetToolTip(tr("Switch between decimal and hexadecimal display of color code"));
    row->Add(hex, 0, wxALIGN_CENTER_VERTICAL, 0);
    return row;
}

void setPairSizer(wxWindow* panel, wxWindow* first, wxWindow* second) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(first, 0, wxALL, 5);
    row->Add(second, 0, wxALL, 5);
    panel->SetSizer(row);
}

namespace {

wxRadioButton* newPairedRadio(wxWindow* panel, const TRadioCaption& caption, long style) {
    auto* radio = new wxRadioButton(panel, wxID_ANY, tr(caption.caption), wxDefaultPosition, wxDefaultSize, style,
                                    wxDefaultValidator, caption.name ? wxString(caption.name) : wxRadioButtonNameStr);
    radio->SetToolTip(tr(caption.tip));
    return radio;
}

}  // namespace

wxPanel* newRadioPair(wxWindow* parent, wxRadioButton*& first, const TRadioCaption& firstCaption,
                      wxRadioButton*& second, const TRadioCaption& secondCaption, const char* panelName) {
    auto* panel = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                              panelName ? wxString(panelName) : wxString(wxPanelNameStr));
    // wxRB_GROUP opens a group and the next radio button without it joins, so the first must be
    // created before the second with no other radio button between them.
    first = newPairedRadio(panel, firstCaption, wxRB_GROUP);
    second = newPairedRadio(panel, secondCaption, 0);
    setPairSizer(panel, first, second);
    return panel;
}

void enablePointRow(wxStaticText* caption, wxStaticText* const labels[3], wxTextCtrl* const fields[3], bool on) {
    caption->Enable(on);
    for (int i = 0; i < 3; ++i) {
        labels[i]->Enable(on);
        fields[i]->Enable(on);
    }
}

TMatrix itemMatrix(const TSelItem& item) {
    TMatrix matrix;
    // Set explicitly, so the result does not depend on what a failed call left in the matrix.
    if (!item.getAbsMatrix(matrix))
        matrix.setIdentity();
    return matrix;
}

TPropDlgFrame toolFrame() {
    return TPropDlgFrame::of(TPropDlgFrame::placementNone).okAccept().fixedButtons().noRowsBorder();
}

// Looks only at the operation, not at what the action targets, so the caller must pass the fields
// that belong to it.
bool applyPointClipAction(wxTextCtrl* const fields[3], const TPosOriClipAction& action) {
    if (action.doCopy) {
        // Copying reads the fields without altering them, hence false: the caller has no new
        // values to react to.
        TPosOriClipCtrl::copyPoint(readPoint(fields), -1);
        return false;
    }
    if (action.doPaste) {
        TPoint3 p;
        // Nothing usable on the clipboard leaves the fields as they were.
        if (!TPosOriClipCtrl::pastePoint(p))
            return false;
        writePoint(fields, p, 3);
        return true;
    }
    if (action.doReset) {
        writePoint(fields, TPoint3(0, 0, 0), 3);
        return true;
    }
    // Reached when the action has no operation set, as for a kind outside 1 to 15.
    return false;
}

}  // namespace placementui
