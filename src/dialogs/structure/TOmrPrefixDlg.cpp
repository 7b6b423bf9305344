/*
 * Takes a file name prefix apart into a set number and a set name, lets the user edit both, and
 * joins them again. The two free functions do the text work and need no window. prefixIO connects
 * them to the fields, and runOmrPrefixDlg gives prefixIO to the shared record runner, which works
 * on the caller's string.
 */
#include "dialogs/structure/TOmrPrefixDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialogs/common/TAcceptDiscardRow.h"
#include "dialogs/common/TControlTransfer.h"
#include "dialogs/common/TDialogIcon.h"
#include "dialogs/common/TRecordDialogRunner.h"


namespace {
// Three characters long; splitOmrPrefix skips it with a literal 3, so the two must change
// together.
const TString kSeparator(" - ");
}  // namespace

// For "1234-1 - Police station - " the separator is found at 6, so the number is "1234-1" and the
// name starts at 9. The hyphen inside the number does not count because it has no spaces around
// it.
void splitOmrPrefix(const TString& prefix, TString& number, TString& name) {
    const int p = prefix.find(kSeparator);
    if (p >= 0) {
        number = prefix.mid(0, p);
        name = prefix.mid(p + 3, prefix.length() - p - 3);
    } else {
        number = TString();
        name = prefix;
    }
    number.trim();
    name.trim();
    // Trimming has cut a closing separator down to " -", which is removed here: "Police station -"
    // becomes "Police station". The length test comes first so that the index cannot go below
    // zero.
    if (name.length() >= 2 && name[name.length() - 2] == u' ' && name.last() == u'-') {
        name = name.mid(0, name.length() - 2);
        name.trim();
    }
}

// "1234-1" with an empty name gives "1234-1 - ", and two empty fields give an empty prefix with no
// separator at all.
TString composeOmrPrefix(const TString& numberText, const TString& nameText) {
    TString number = numberText, name = nameText;
    number.trim();
    name.trim();
    TString prefix = number;
    if (!name.isEmpty()) {
        if (!prefix.isEmpty())
            prefix += kSeparator;
        prefix += name;
    }
    if (!prefix.isEmpty())
        prefix += kSeparator;
    return prefix;
}

TOmrPrefixDlg::TOmrPrefixDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, tr("OMR File prefix"), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 3, 0, 0);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_ANY, tr("Set number")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    number_ = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(FromDIP(220), -1));
    number_->SetToolTip(tr("Set number (e.g. 1234-1)"));
    grid->Add(number_, 1, wxEXPAND | wxALL, 5);
    // Fills the third cell of the first row; without it the "Set name" label would move up into
    // that row.
    grid->AddSpacer(0);
    grid->Add(new wxStaticText(this, wxID_ANY, tr("Set name")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    name_ = new wxTextCtrl(this, wxID_ANY);
    name_->SetToolTip(tr("Set name (e.g. \"Police station\")"));
    grid->Add(name_, 1, wxEXPAND | wxALL, 5);
    grid->Add(new wxStaticText(this, wxID_ANY, tr("(Optional)")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    top->Add(grid, 1, wxEXPAND | wxALL, 5);
    accept_ = addClosingButtonRow(this, top, {"Accept and apply", "Close without saving changes"});
    CentreOnParent(wxBOTH);
    accept_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_OK); });
    setDialogIcon(this, TString());
}

// The order matters: the split has to come before the fields are filled, and the joining after
// they have been read.
void TOmrPrefixDlg::prefixIO(TString& prefix, bool toPrefix) {
    TString number, name;
    if (!toPrefix)
        splitOmrPrefix(prefix, number, name);
    transferText(number_, &number, toPrefix);
    transferText(name_, &name, toPrefix);
    if (toPrefix)
        prefix = composeOmrPrefix(number, name);
}

bool runOmrPrefixDlg(wxWindow* parent, TString& prefix) {
    TOmrPrefixDlg dialog(parent);
    return runRecordDialog(dialog, prefix, &TOmrPrefixDlg::prefixIO);
}
