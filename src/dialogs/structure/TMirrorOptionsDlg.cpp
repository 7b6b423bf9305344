/*
 * Lets the user pick a mirror axis and four on/off settings, and carries them between the controls
 * and a TMirrorOptions record. The constructor builds the controls, and transferData is the one
 * place that copies values, its flag giving the direction. runMirrorOptionsDlg passes that method
 * to the shared record runner together with the dialog and the record. The accept handler
 * therefore just ends the modal loop and touches no option itself.
 */
#include "dialogs/structure/TMirrorOptionsDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <cstdint>

#include "dialogs/common/TAcceptDiscardRow.h"
#include "dialogs/common/TControlTransfer.h"
#include "dialogs/common/TDialogIcon.h"
#include "dialogs/common/TListHelpers.h"
#include "dialogs/common/TRecordDialogRunner.h"
#include "edit/TEditMirror.h"


TMirrorOptionsDlg::TMirrorOptionsDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, tr("Mirror options"), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(5, 2, 0, 0);
    grid->AddGrowableCol(1);
    // Adds two cells, a label and its control, so the five calls below fill the 5 by 2 grid in
    // order. Column 1, the controls, takes the spare width.
    auto row = [&](const char* text, wxWindow* control) {
        grid->Add(new wxStaticText(this, wxID_ANY, tr(text)), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        grid->Add(control, 1, wxEXPAND | wxALL, 5);
    };
    auto box = [&](const char* tip) {
        auto* b = new wxCheckBox(this, wxID_ANY, wxString());
        b->SetToolTip(tr(tip));
        return b;
    };
    // Each axis is looked up by the client data of its entry, not by its position in the list;
    // transferData depends on that in both directions.
    direction_ = new wxChoice(this, wxID_ANY);
    TDynArray<int> none;
    none.add(maNone);
    fillChoiceFromTable(direction_, maX, mirrorAxisCaptions, 4, &none);
    row("Direction", direction_);
    rotate_ = box("Mirror part(s) orientations.");
    row("Rotate", rotate_);
    position_ = box("Flip position on the mirroring axis");
    row("Position", position_);
    substitute_ = box("Apply counter part(s) if available");
    row("Substitute", substitute_);
    models_ = box("Include model references (not recommended)");
    row("Incl models", models_);
    top->Add(grid, 0, wxEXPAND | wxALL, 5);

    auto* note = new wxStaticText(this, wxID_ANY,
                                  tr("Please note some parts will need extra\ninformation for correct mirrored "
                                     "placement. \nThis information is not always available."),
                                  wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
    note->SetForegroundColour(wxColour(255, 0, 0));
    note->SetToolTip(tr("See the program's web site for how parts carry mirror information."));
    top->Add(note, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    accept_ = addClosingButtonRow(this, top, {"Accept and apply", "Close without saving changes"});
    CentreOnParent(wxBOTH);
    accept_->Bind(wxEVT_BUTTON, &TMirrorOptionsDlg::onAccept, this);
    setDialogIcon(this, TString());
}

void TMirrorOptionsDlg::transferData(TMirrorOptions& o, bool toRecord) {
    if (toRecord) {
        // The axis travels as a pointer-sized integer because client data is a void pointer; going
        // through intptr_t keeps the int and pointer widths matched on 64-bit builds. The record's
        // present direction is handed over as the default.
        void* def = reinterpret_cast<void*>(static_cast<intptr_t>(o.direction));
        o.direction = int(reinterpret_cast<intptr_t>(getChoiceClientData(direction_, def)));
    } else {
        selectChoiceByClientData(direction_, reinterpret_cast<void*>(static_cast<intptr_t>(o.direction)));
    }
    transferCheckBox(rotate_, &o.rotate, toRecord);
    transferCheckBox(position_, &o.position, toRecord);
    transferCheckBox(substitute_, &o.substitute, toRecord);
    transferCheckBox(models_, &o.inclModels, toRecord);
}

// Ends with wxID_OK without copying anything, since the record is filled through transferData by
// way of the runner.
void TMirrorOptionsDlg::onAccept(wxCommandEvent&) { EndModal(wxID_OK); }

bool runMirrorOptionsDlg(wxWindow* parent, TMirrorOptions& options) {
    TMirrorOptionsDlg dialog(parent);
    return runRecordDialog(dialog, options, &TMirrorOptionsDlg::transferData);
}
