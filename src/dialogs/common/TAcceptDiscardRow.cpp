/*
 * Builds the accept and discard buttons shared by dialogs, either as a loose row for the caller to
 * place or, through addClosingButtonRow, as the finished bottom of a dialog.
 */
#include "dialogs/common/TAcceptDiscardRow.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>

#include "foundation/wx/WxString.h"

TAcceptDiscardRow newAcceptDiscardRow(wxWindow* dialog, const TAcceptDiscardTips& tips, wxWindowID acceptId,
                                      bool stretch) {
    TAcceptDiscardRow r;
    r.row = new wxBoxSizer(wxHORIZONTAL);
    // wxID_ANY is replaced by a newly reserved id, while a given id such as the wxID_OK from
    // addClosingButtonRow is used as it is.
    const wxWindowID id = acceptId == wxID_ANY ? wxWindow::NewControlId() : acceptId;
    r.accept = new wxButton(dialog, id, tr(tips.acceptCaption), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                            wxS("button"));
    r.accept->SetDefault();
    r.accept->SetToolTip(tr(tips.accept));
    r.row->Add(r.accept, stretch ? 1 : 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    if (!tips.discard)
        return r;
    r.discard = new wxButton(dialog, wxID_CANCEL, tr("Discard"), wxDefaultPosition, wxDefaultSize, 0,
                             wxDefaultValidator, wxS("button"));
    r.discard->SetToolTip(tr(tips.discard));
    r.row->Add(r.discard, stretch ? 1 : 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    return r;
}

wxButton* addClosingButtonRow(wxDialog* dialog, wxSizer* top, const TAcceptDiscardTips& tips) {
    const TAcceptDiscardRow buttons = newAcceptDiscardRow(dialog, tips, wxID_OK, false);
    top->Add(buttons.row, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    // Comes after the row is added, so that the fitted size has room for the buttons.
    dialog->SetSizerAndFit(top);
    return buttons.accept;
}
