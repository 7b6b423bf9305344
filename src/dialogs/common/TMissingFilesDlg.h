// The overview of the files a model needs that the library could not find, per (sub)file that
// uses them. Activating an entry of a (sub)file with an editing session ends the dialog with OK
// and names the choice; the caller switches to that session and selects the lines concerned.
#pragma once

#include <functional>

#include <wx/dialog.h>

#include "ldraw/library/TMissingDependencyList.h"

class wxTreeCtrl;
class wxTreeEvent;

class TMissingFilesDlg : public wxDialog {
public:
    // Answers whether an entry can be gone to (its subfile has an editing session).
    using TCanActivate = std::function<bool(TLDSubFile* referencing)>;

    TMissingFilesDlg(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize);

    void fill(const TMissingDependencyList& list, TCanActivate canActivate);
    bool Show(bool show = true) override;

    // The activated entry after an OK end: its subfile, and its missing file (null for a top row).
    TLDSubFile* chosenReferencing() const { return chosenReferencing_; }
    TLDSubFile* chosenMissing() const { return chosenMissing_; }

    wxTreeCtrl* tree() const { return tree_; }
    // Activates a row as a double click does; false when it is inert.
    bool activate(int row);

private:
    void onActivated(wxTreeEvent& event);

    wxTreeCtrl* tree_ = nullptr;
    std::vector<TMissingDependencyList::Row> rows_;
    TCanActivate canActivate_;
    TLDSubFile* chosenReferencing_ = nullptr;
    TLDSubFile* chosenMissing_ = nullptr;
};

// Runs the overview; true when an entry was activated, with its subfile and missing file (null
// for a top row) in referencing and missing.
bool runMissingFilesDlg(wxWindow* parent, const TMissingDependencyList& list, const TMissingFilesDlg::TCanActivate& canActivate,
                        TLDSubFile*& referencing, TLDSubFile*& missing);
