// "Subfiles detachment options": the folder the detached subfiles are written into, the prefix
// of their file names and whether they leave the MPD (forced on without a prefix).
#pragma once

#include <wx/dialog.h>

#include "foundation/TString.h"

class wxButton;
class wxCheckBox;
class wxTextCtrl;

class TDetachSubfilesDlg : public wxDialog {
public:
    // folder in the internal form; it is shown with "/".
    TDetachSubfilesDlg(wxWindow* parent, const TString& folder, const TString& prefix, bool remove);

    // Trimmed and in the internal form, with "\" appended unless it ends with a separator.
    void getFolder(TString& folder) const;
    void getPrefix(TString& prefix) const;
    // No ":", "?", "*", "/", "\" or control character: the name stays inside the folder.
    bool isPrefixValid() const;
    // An empty prefix forces removal on.
    void updateRemoveState();

    wxTextCtrl* folderField() const { return folder_; }
    wxTextCtrl* prefixField() const { return prefix_; }
    wxCheckBox* removeBox() const { return remove_; }
    wxButton* pickButton() const { return pick_; }
    wxButton* acceptButton() const { return accept_; }

private:
    void onSelectFolder(wxCommandEvent& e);
    void onPrefixChanged(wxCommandEvent& e);
    void onAccept(wxCommandEvent& e);

    wxTextCtrl* folder_ = nullptr;
    wxButton* pick_ = nullptr;
    wxTextCtrl* prefix_ = nullptr;
    wxCheckBox* remove_ = nullptr;
    wxButton* accept_ = nullptr;
};

// Only on OK are the three values stored (remove is true while the box is disabled).
bool runDetachSubfilesDlg(wxWindow* parent, TString& folder, TString& prefix, bool& remove);
