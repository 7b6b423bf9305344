// The list of files changed by other programs, each with a tick for whether it is reloaded. The
// rows are those of a TFileReloadList; a change that arrives while the dialog is up appears at the
// top at once. "Accept" with nothing ticked and "Discard" ask "Reload nothing, are you sure?".
#pragma once

#include "dialogs/common/TListSelectDlg.h"

class TFileReloadList;

class TFileReloadDlg : public TListSelectDlg {
public:
    TFileReloadDlg(wxWindow* parent, TFileReloadList& list);
    ~TFileReloadDlg() override;
    TFileReloadDlg(const TFileReloadDlg&) = delete;
    TFileReloadDlg& operator=(const TFileReloadDlg&) = delete;

    // Shows the list's rows with their ticks.
    void fillList();
    bool canAccept() override;
    bool canDiscard() override;

    // The list, or null once the dialog let go of it.
    TFileReloadList* list() const { return list_; }
    // Lets go of the list when the modal run ends: the list usually dies before the dialog,
    // whose deletion waits for the next idle pass.
    void detach();

private:
    TFileReloadList* list_;
};

// Runs the dialog modally over the list; the list's hooks store the answers in its reactions.
// False when a reload dialog is already open (nothing is shown), else true whatever the user chose.
bool runFileReloadDlg(wxWindow* parent, TFileReloadList& list);
// The reload dialog while it is open, else null.
TFileReloadDlg* openFileReloadDlg();
