#include "dialogs/generated/TGenDlgParts.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialogs/common/TControlTransfer.h"
#include "dialogs/common/TPlacementPanelBase.h"
#include "dialogs/generated/TGenDialogLogic.h"
#include "foundation/wx/WxString.h"

namespace gendlg {

wxButton* addButtonRow(wxWindow* dialog, wxSizer* sizer) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* accept = new wxButton(dialog, wxID_ANY, tr("Accept"));
    accept->SetToolTip(tr("Apply changes and close"));
    accept->SetDefault();
    auto* discard = new wxButton(dialog, wxID_CANCEL, tr("Discard"));
    discard->SetToolTip(tr("Close without saving changes"));
    row->Add(accept, 1, wxALL, 5);
    row->Add(discard, 1, wxALL, 5);
    sizer->Add(row, 0, wxEXPAND | wxALL, 5);
    return accept;
}

wxButton* addPlacementAndButtons(wxWindow* dialog, wxSizer* top, TPlacementPanelBase*& panel) {
    auto* placeBox = new wxStaticBoxSizer(wxVERTICAL, dialog, tr("Position and orientation"));
    panel = newPlacementPanel(placeBox->GetStaticBox(), wxID_ANY);
    placeBox->Add(panel, 1, wxEXPAND | wxALL, 5);
    top->Add(placeBox, 1, wxEXPAND | wxALL, 5);
    wxButton* accept = addButtonRow(dialog, top);
    dialog->SetSizer(top);
    top->Fit(dialog);
    top->SetSizeHints(dialog);
    return accept;
}

wxWindow* addCaption(wxWindow* parent, wxSizer* grid, const char* caption) {
    auto* label = new wxStaticText(parent, wxID_ANY, tr(caption));
    grid->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    return label;
}

void writeDouble(wxTextCtrl* field, double value) { transferDouble(field, &value, 3, false); }

double readDouble(wxTextCtrl* field) {
    double value = 0;
    if (!transferDouble(field, &value, 3, true))
        value = 0;
    return value;
}

int readInt(wxTextCtrl* field) {
    int value = 0;
    if (!transferInt(field, &value, true))
        value = 0;
    return value;
}

void writeLength(wxTextCtrl* field, const TUnitValue& value) {
    TUnitValue v = value;
    transferLength(field, &v, false);
}

TUnitValue readLength(wxTextCtrl* field, const TUnitValue& start) {
    return readLengthText(fromWxString(field->GetValue()), start);
}

}  // namespace gendlg
