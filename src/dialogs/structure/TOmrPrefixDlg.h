// "OMR File prefix": a subfile name prefix from a set number and an optional set name, each
// followed by " - ", and an existing prefix taken apart into the two.
#pragma once

#include <wx/dialog.h>

#include "foundation/TString.h"

class wxButton;
class wxTextCtrl;

// The two fields of a prefix: number before the first " - ", name after it (a trailing " -"
// removed once); without a separator the whole text is the name.
void splitOmrPrefix(const TString& prefix, TString& number, TString& name);
// number, " - ", name, " - "; the parts that are empty are left out.
TString composeOmrPrefix(const TString& number, const TString& name);

class TOmrPrefixDlg : public wxDialog {
public:
    explicit TOmrPrefixDlg(wxWindow* parent);

    // toPrefix false splits the prefix into the fields; true composes it from them.
    void prefixIO(TString& prefix, bool toPrefix);

    wxTextCtrl* numberField() const { return number_; }
    wxTextCtrl* nameField() const { return name_; }
    wxButton* acceptButton() const { return accept_; }

private:
    wxTextCtrl* number_ = nullptr;
    wxTextCtrl* name_ = nullptr;
    wxButton* accept_ = nullptr;
};

bool runOmrPrefixDlg(wxWindow* parent, TString& prefix);
