/*
 * Builds and runs a modal dialog that edits a marker's name, its temporary or static kind and a
 * placement held by an embedded panel. runMarkerPropsDlg checks the selection item, constructs the
 * dialog, calls init to load the controls and then shows it. Accept checks the panel, lets it
 * apply its fields, and passes name, kind, matrix and optional centre to the session in one call.
 * A failed check keeps the dialog open, and Discard ends it without calling the session.
 */
#include "dialogs/meta/TMarkerPropsDlg.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <optional>

#include "app/TEnvironmentManager.h"
#include "dialogs/common/TDialogIcon.h"
#include "dialogs/common/TDialogLayout.h"
#include "dialogs/common/TPlacementPanelBase.h"
#include "dialogs/placement/TPlacementFields.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "foundation/wx/WxString.h"
#include "ldraw/meta/TMarkerMetaLine.h"

TMarkerPropsDlg::TMarkerPropsDlg(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxDialog(parent, id, tr("Marker/ selection properties"), pos, size, wxDEFAULT_DIALOG_STYLE) {
    top_ = new wxBoxSizer(wxVERTICAL);
    TBoxGrid mainBox(this, "Main", 2, 2, 5);
    wxWindow* boxParent = mainBox.parent();
    mainBox.label("Name");
    name_ = new wxTextCtrl(boxParent, wxID_ANY);
    name_->SetToolTip(tr("Descriptive name for this marker"));
    name_->SetMinSize(wxSize(260, -1));
    mainBox.cell(name_);
    mainBox.label("Kind");
    auto* kinds = new wxBoxSizer(wxHORIZONTAL);
    // wxRB_GROUP starts a new group and the next radio button joins it, so choosing one clears the
    // other and onAccept needs to ask just one of them.
    temporary_ = new wxRadioButton(boxParent, wxID_ANY, tr("Temparary"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    temporary_->SetToolTip(tr("Set as temporary marker (it will not be saved to file)"));
    static_ = new wxRadioButton(boxParent, wxID_ANY, tr("Static"));
    static_->SetToolTip(tr("Set as static marker (it will will be saved to file)"));
    kinds->Add(temporary_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
    kinds->Add(static_, 0, wxALIGN_CENTER_VERTICAL, 0);
    mainBox.grid->Add(kinds, 1, wxEXPAND | wxALL, 5);
    top_->Add(mainBox.finished(), 0, wxEXPAND | wxALL, 5);

    panel_ = addPlacementBox(this, top_);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* accept = new wxButton(this, wxID_ANY, tr("Accept"));
    accept->SetToolTip(tr("Apply changes and close"));
    accept->SetDefault();
    // The stock cancel id also lets Escape trigger this button; Accept has no stock id and gets
    // its own handler below.
    auto* discard = new wxButton(this, wxID_CANCEL, tr("Discard"));
    discard->SetToolTip(tr("Close without saving changes"));
    buttons->Add(accept, 1, wxALL, 5);
    buttons->Add(discard, 1, wxALL, 5);
    top_->Add(buttons, 0, wxEXPAND | wxALL, 5);
    setFittedSizer(this, top_);

    accept->Bind(wxEVT_BUTTON, &TMarkerPropsDlg::onAccept, this);
    Bind(wxEVT_BUTTON, &TMarkerPropsDlg::onDiscard, this, wxID_CANCEL);
    Bind(wxEVT_SHOW, &TMarkerPropsDlg::onShow, this);
    setDialogIcon(this, TString());
}

void TMarkerPropsDlg::init(const TSelItem& item, TEditManagerSession* session) {
    session_ = session;
    // An item whose last line is no marker leaves marker_ null: the name and kind controls then
    // keep their initial state, and the panel gets 6 decimals instead of the marker's own setting.
    marker_ = dynamic_cast<TMarkerMetaLine*>(item.last());
    if (marker_) {
        name_->ChangeValue(toWxString(marker_->name));
        temporary_->SetValue(marker_->isTemp);
        static_->SetValue(!marker_->isTemp);
    }
    panel_->init(session, placementui::itemMatrix(item), marker_ ? marker_->getDecimals(true) : 6, true);
}

void TMarkerPropsDlg::onAccept(wxCommandEvent&) {
    TString reason;
    wxWindow* field = nullptr;
    if (!panel_->checkValues(reason, field)) {
        // A placement the panel cannot read stays open for correction.
        if (field)
            field->SetFocus();
        if (TEnvironmentManager* env = environmentManager())
            env->showMessage(reason, TString());
        return;
    }
    // The panel applies its fields after they passed the check, and the centre and matrix are read
    // from it after that.
    panel_->applyValues();
    // An unset centre becomes a null pointer; a set one is passed by address and lives until the
    // end of this method.
    const std::optional<TPoint3> centre = panel_->getCustomCenter();
    if (session_)
        session_->applyMarkerPropsMutation(fromWxString(name_->GetValue()), !temporary_->GetValue(), panel_->matrix(),
                                           centre ? &*centre : nullptr);
    EndModal(wxID_OK);
}

void TMarkerPropsDlg::onDiscard(wxCommandEvent&) { EndModal(wxID_CANCEL); }

void TMarkerPropsDlg::onShow(wxShowEvent& event) { refitShownDialog(this, top_, event); }

bool runMarkerPropsDlg(wxWindow* parent, const TSelItem& item, TEditManagerSession* session) {
    // Other lines are refused before a window is created, so init finds a marker when called from
    // here.
    if (!dynamic_cast<TMarkerMetaLine*>(item.last()))
        return false;
    TMarkerPropsDlg dialog(parent);
    dialog.init(item, session);
    return dialog.ShowModal() == wxID_OK;
}
