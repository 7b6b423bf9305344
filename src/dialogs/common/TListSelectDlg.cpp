/*
 * Builds the modal dialog and routes both ways of closing it through the virtual checks. The base
 * is default-constructed and the window made by Create, after which the controls are laid out from
 * top to bottom. The checks run at click time, when a derived object is complete, so its overrides
 * are the ones called.
 */
#include "dialogs/common/TListSelectDlg.h"
#include "dialogs/common/TDialogLayout.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "dialogs/common/TDialogIcon.h"
#include "foundation/wx/WxString.h"

TListSelectDlg::TListSelectDlg(wxWindow* parent, const TString& caption, const TString& message) {
    Create(parent, wxID_ANY, toWxString(caption), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
           wxS("id"));
    auto* mainSizer = new wxBoxSizer(wxVERTICAL);
    message_ = new wxStaticText(this, wxID_ANY, toWxString(message), wxDefaultPosition, wxDefaultSize, 0,
                                wxS("staticText"));
    mainSizer->Add(message_, 0, wxALL | wxALIGN_CENTER, 5);
    items_ = new wxCheckListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                wxLB_EXTENDED | wxHSCROLL, wxDefaultValidator, wxS("listBox"));
    items_->SetMinSize(wxSize(400, 200));
    mainSizer->Add(items_, 1, wxALL | wxEXPAND, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // A fresh id instead of wxID_OK keeps the stock OK handling of wxDialog out of play; only the
    // handler bound below closes the dialog.
    const wxWindowID acceptId = wxWindow::NewControlId();
    accept_ = new wxButton(this, acceptId, wxGetTranslation(wxS("Accept")), wxDefaultPosition, wxDefaultSize, 0,
                           wxDefaultValidator, wxS("button"));
    accept_->SetDefault();
    buttons->Add(accept_, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    discard_ = new wxButton(this, wxID_CANCEL, wxGetTranslation(wxS("Discard")), wxDefaultPosition, wxDefaultSize, 0,
                            wxDefaultValidator, wxS("wxID_CANCEL"));
    buttons->Add(discard_, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    mainSizer->Add(buttons, 0, wxALL | wxEXPAND, 5);

    setFittedSizer(this, mainSizer);
    Centre(wxBOTH);

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (canAccept())
            EndModal(wxID_OK);
    }, acceptId);
    // wx turns Escape and the close box into a click on the wxID_CANCEL button, so they pass here
    // too. The event isn't skipped, so a refusal by canDiscard keeps the dialog open.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (canDiscard())
            EndModal(wxID_CANCEL);
    }, wxID_CANCEL);
    setDialogIcon(this, TString());
}
