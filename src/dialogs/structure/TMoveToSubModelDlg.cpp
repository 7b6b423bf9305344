/*
 * Asks where the selected lines should go and how they are placed there, using two independent
 * groups of radio buttons. setOptions must run before the dialog is shown: it stores a pointer to
 * the caller's record and sets the buttons from it. onAccept reads the buttons back through that
 * pointer, so discarding leaves the record as it was. runMoveToSubModelDlg keeps to this order.
 */
#include "dialogs/structure/TMoveToSubModelDlg.h"

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "dialogs/common/TAcceptDiscardRow.h"
#include "dialogs/common/TDialogIcon.h"
#include "dialogs/common/TDialogLayout.h"
#include "edit/TEditSubmodels.h"


TMoveToSubModelDlg::TMoveToSubModelDlg(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxDialog(parent, id, tr("Move selection to new submodel"), pos, size, wxDEFAULT_DIALOG_STYLE) {
    top_ = new wxBoxSizer(wxVERTICAL);
    // Each group on its own panel: the panels keep the two groups apart.
    auto group = [&](const char* title, wxStaticBoxSizer*& box) {
        auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        box = new wxStaticBoxSizer(wxHORIZONTAL, panel, tr(title));
        sizer->Add(box, 1, wxEXPAND);
        panel->SetSizer(sizer);
        top_->Add(panel, 0, wxEXPAND | wxALL, 5);
    };
    auto radio = [](wxStaticBoxSizer* box, const char* text, const char* tip) {
        // The static box is the parent, as wxWidgets advises for controls laid out by a static box
        // sizer.
        auto* b = new wxRadioButton(box->GetStaticBox(), wxID_ANY, tr(text));
        b->SetToolTip(tr(tip));
        box->Add(b, 0, wxALL, 5);
        return b;
    };
    wxStaticBoxSizer* where = nullptr;
    group("New model location", where);
    newFile_ = radio(where, "New file", "Create a new file for the selection");
    newSubModel_ = radio(where, "New MPD submodel", "Add a new submodel to the MPD for the selection");
    wxStaticBoxSizer* how = nullptr;
    group("Position and orientation", how);
    // The array is indexed by the placement value itself, so setOptions and onAccept need no
    // mapping. The three constants must stay consecutive and within 0 to 2, the size of the array.
    placement_[spRelPos] =
        radio(how, "Relative pos only", "Place the selection at 0,0,0 but keep the abs rotation in the new subfile");
    placement_[spRel] = radio(how, "Relative", "Place the selection at 0,0,0 without rotation in the new subfile");
    placement_[spAbs] = radio(how, "Absolute",
                              "PLace the selection in the new file using it's current  position and orientation");
    accept_ = addClosingButtonRow(this, top_, kFixedButtonTips);
    accept_->Bind(wxEVT_BUTTON, &TMoveToSubModelDlg::onAccept, this);
    Bind(wxEVT_SHOW, &TMoveToSubModelDlg::onShow, this);
    setDialogIcon(this, TString());
}

// Keeps the address of the record, which must therefore outlive the dialog. Nothing is written
// here: a placement of 7 shows as spRelPos, and the record still holds 7 until Accept stores the
// button that is on.
void TMoveToSubModelDlg::setOptions(TMoveSel2NewSfOptions& options) {
    options_ = &options;
    // GTK keeps one button of a group on: an unknown placement shows as the first.
    const int p = options.placement >= spRelPos && options.placement <= spAbs ? options.placement : spRelPos;
    placement_[p]->SetValue(true);
    (options.doMPD ? newSubModel_ : newFile_)->SetValue(true);
}

void TMoveToSubModelDlg::onAccept(wxCommandEvent&) {
    if (options_) {
        options_->doMPD = newSubModel_->GetValue();
        // Stops at the first button that is on; if none were on, the old placement would stay.
        for (int p = spRelPos; p <= spAbs; ++p)
            if (placement_[p]->GetValue()) {
                options_->placement = p;
                break;
            }
    }
    EndModal(wxID_OK);
}

void TMoveToSubModelDlg::onShow(wxShowEvent& event) { refitShownDialog(this, top_, event); }

bool runMoveToSubModelDlg(wxWindow* parent, TMoveSel2NewSfOptions& options) {
    TMoveToSubModelDlg dialog(parent, wxID_ANY);
    dialog.setOptions(options);
    return dialog.ShowModal() == wxID_OK;
}
