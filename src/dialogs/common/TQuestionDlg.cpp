/*
 * Builds and runs a modal notice whose kind number picks the captions and whether there is a
 * second answer button. The constructor lays out the controls and binds the buttons, and the show
 * handler later fits and centres the window. runQuestionDlg keeps the dialog on its stack, so it
 * copies the check box state out before returning. Each button ends the modal loop with a standard
 * id, and only wxID_OK counts as a yes.
 */
#include "dialogs/common/TQuestionDlg.h"
#include "dialogs/common/TDialogLayout.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "dialogs/common/TDialogIcon.h"
#include "foundation/wx/WxString.h"

namespace {

const char* const kCheckTip =
    "If checked, this notification won't be shown again and a positive answer will be assumed for all situations.";

}  // namespace

TQuestionDlg::TQuestionDlg(wxWindow* parent, const TString& message, const TString& messageTip,
                           const TString& caption, int kind) {
    // An unknown kind is folded into qkProceedCancel before any caption is chosen, so kind 7 gives
    // "Yes / Proceed" and "Cancel".
    if (kind != qkYesNo && kind != qkInfo)
        kind = qkProceedCancel;
    const wxWindowID confirmId = wxWindow::NewControlId();
    Create(parent, wxID_ANY, toWxString(caption), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
           wxS("dialog"));

    mainSizer_ = new wxFlexGridSizer(2, 1, 0, 0);
    message_ = new wxStaticText(this, wxID_ANY, toWxString(message), wxDefaultPosition, wxDefaultSize, 0,
                                wxS("staticText"));
    if (!messageTip.isEmpty())
        message_->SetToolTip(toWxString(messageTip));
    mainSizer_->Add(message_, 0, wxALL | wxALIGN_CENTER, 5);

    auto* row = new wxFlexGridSizer(1, 4, 0, 0);
    // With two buttons, column 2 holds the spacer and takes spare width, which pushes the check
    // box to the right. With qkInfo the check box lands in column 1, beside the button.
    row->AddGrowableCol(2);
    confirm_ = new wxButton(this, confirmId, tr(kind == qkInfo ? "Ok" : "Yes / Proceed"), wxDefaultPosition,
                            wxDefaultSize, 0, wxDefaultValidator, wxS("button"));
    confirm_->SetDefault();
    row->Add(confirm_, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    if (kind != qkInfo) {
        second_ = new wxButton(this, wxID_CANCEL, tr(kind == qkYesNo ? "No" : "Cancel"), wxDefaultPosition,
                               wxDefaultSize, 0, wxDefaultValidator, wxS("button"));
        row->Add(second_, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
        row->AddStretchSpacer(1);
    }
    check_ = new wxCheckBox(this, wxID_ANY, tr(kind == qkInfo ? "Don't show again" : "Don't ask again"),
                            wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, wxS("check"));
    check_->SetValue(false);
    check_->SetToolTip(tr(kCheckTip));
    row->Add(check_, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    mainSizer_->Add(row, 1, wxALL | wxEXPAND, 5);

    setFittedSizer(this, mainSizer_);

    Bind(wxEVT_SHOW, &TQuestionDlg::onShow, this);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_OK); }, confirmId);
    if (second_)
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_CANCEL); }, wxID_CANCEL);
    setDialogIcon(this, TString());
}

void TQuestionDlg::onShow(wxShowEvent& event) {
    // Fit must come before Centre, because centring depends on the final size.
    Layout();
    mainSizer_->Fit(this);
    Centre(wxBOTH);
    event.Skip();
}

bool runQuestionDlg(wxWindow* parent, bool& dontAsk, const TString& message, const TString& messageTip,
                    const TString& caption, int kind) {
    TQuestionDlg dialog(parent, message, messageTip, caption, kind);
    const int result = dialog.ShowModal();
    dontAsk = dialog.checkBox()->GetValue();
    return result == wxID_OK;
}
