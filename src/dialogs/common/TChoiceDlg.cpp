/*
 * Asks the user to pick one of several options with radio buttons and answers its index, or -1 for
 * none. The constructor builds the frame with an empty content area above the buttons, fill puts
 * the message and options there, and checkedIndex reads the choice after the modal loop.
 * runChoiceDlg does these steps in order.
 */
#include "dialogs/common/TChoiceDlg.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "dialogs/common/TDialogIcon.h"
#include "dialogs/common/TDialogIds.h"
#include "dialogs/common/TDialogLayout.h"
#include "foundation/TStringList.h"
#include "foundation/wx/WxString.h"

namespace {

const wxWindowID ID_BUTTON1 = takeDialogId("TChoiceDlg", "ID_BUTTON1");

}  // namespace

wxWindowID choiceDlgSelectId() { return ID_BUTTON1; }

TChoiceDlg::TChoiceDlg(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size) {
    Create(parent, id, wxEmptyString, pos, size, wxDEFAULT_DIALOG_STYLE, wxS("id"));
    mainSizer_ = new wxFlexGridSizer(0, 1, 0, 0);
    mainSizer_->AddGrowableCol(0);
    // Stays empty until fill, but its place above the button row is fixed here.
    contentSizer_ = new wxBoxSizer(wxVERTICAL);
    mainSizer_->Add(contentSizer_, 1, wxALL | wxEXPAND, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    select_ = new wxButton(this, choiceDlgSelectId(), tr("Select"), wxDefaultPosition, wxDefaultSize, 0,
                           wxDefaultValidator, wxS("ID_BUTTON1"));
    select_->SetDefault();
    select_->SetToolTip(tr("Choose selected option"));
    buttons->Add(select_, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    discard_ = new wxButton(this, wxID_CANCEL, tr("Discard"), wxDefaultPosition, wxDefaultSize, 0,
                            wxDefaultValidator, wxS("wxID_CANCEL"));
    discard_->SetToolTip(tr("Cancel action (choose none)"));
    buttons->Add(discard_, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    mainSizer_->Add(buttons, 1, wxALL | wxALIGN_CENTER, 5);

    setFittedSizer(this, mainSizer_);

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_OK); }, choiceDlgSelectId());
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_CANCEL); }, wxID_CANCEL);
    Bind(wxEVT_SHOW, &TChoiceDlg::onShow, this);
    setDialogIcon(this, TString());
}

void TChoiceDlg::fill(const TString& message, const TStringList& options, const TStringList* tooltips,
                      int initial) {
    const int n = options.count();
    // An empty list adds neither message nor buttons, so checkedIndex then answers -1 even after
    // Select.
    if (n < 1)
        return;
    // With three options, an initial of 2 is kept, while -1 or 3 becomes 0.
    const int checked = initial < 0 || initial >= n ? 0 : initial;  // GTK always checks one of a group
    if (!message.isEmpty()) {
        auto* label = new wxStaticText(this, wxID_ANY, toWxString(message), wxDefaultPosition, wxDefaultSize, 0,
                                       wxS("ID_MSGLABEL"));
        contentSizer_->Add(label, 1, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    }
    for (int i = 0; i < n; ++i) {
        auto* button = new wxRadioButton(this, wxID_ANY, toWxString(options[i]), wxDefaultPosition, wxDefaultSize, 0,
                                         wxDefaultValidator, wxString::Format(wxS("ID_ITEM%i"), i));
        // The tooltip list may be missing or shorter than the options, and an empty entry means no
        // tooltip.
        if (tooltips && i < tooltips->count() && !(*tooltips)[i].isEmpty())
            button->SetToolTip(toWxString((*tooltips)[i]));
        contentSizer_->Add(button, 1, wxALL, 5);
        button->SetValue(i == checked);
        // Kept in the order of the options list, so that a position in options_ is the index
        // reported to the caller.
        options_.push_back(button);
    }
    // The constructor fitted the dialog to its buttons alone, so size and minimum size are worked
    // out again with the options in place.
    mainSizer_->Fit(this);
    mainSizer_->SetSizeHints(this);
}

int TChoiceDlg::checkedIndex() const {
    for (size_t i = 0; i < options_.size(); ++i)
        if (options_[i]->GetValue())
            return static_cast<int>(i);
    return -1;
}

void TChoiceDlg::onShow(wxShowEvent& event) {
    // Fits and centres again because the content was added after construction. wx sends this event
    // on hiding too, so the steps must be harmless then.
    Layout();
    mainSizer_->Fit(this);
    Centre(wxBOTH);
    event.Skip();
}

int runChoiceDlg(wxWindow* parent, const TString& title, const TString& message, const TStringList& options,
                 const TStringList* tooltips, int initial) {
    TChoiceDlg dialog(parent, wxID_ANY);
    dialog.SetTitle(toWxString(title));
    dialog.fill(message, options, tooltips, initial);
    const int result = dialog.ShowModal();
    // The dialog is still alive here, so its radio buttons can be read after the modal loop has
    // ended. Discard gives -1 whatever is checked.
    return result == wxID_OK ? dialog.checkedIndex() : -1;
}
