// An ordered list of locations the library reads at the next start: the colour configuration
// files (file mode, with "auto->" entries the library looks up by name) or the user template
// folders (folder mode). The caller's list changes only on Accept.
#pragma once

#include <wx/dialog.h>

#include "ldraw/library/TConfigFilesEdit.h"

class TStringList;
class wxButton;
class wxListBox;
class wxStaticText;

class TConfigFilesDlg : public wxDialog {
public:
    TConfigFilesDlg(wxWindow* parent, bool fileMode, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize);

    // Into the dialog (toDialog: fallbackFolder is where the first pick of an empty list starts)
    // or back into the list.
    void transferData(TStringList& list, bool toDialog, const TString& fallbackFolder = TString());
    void updateButtons();
    bool Show(bool show = true) override;

    void setBrowsePrompt(const TString& prompt) { browsePrompt_ = prompt; }

    enum : int { bChange, bNew, bNewAuto, bRemove, bMoveUp, bMoveDown, bAccept, bDiscard, bCount };
    wxButton* button(int which) const { return buttons_[which]; }
    wxListBox* list() const { return list_; }
    wxStaticText* note() const { return note_; }
    const TConfigFilesEdit& edit() const { return edit_; }

    // Asks for the relative name of an automatic entry; false when cancelled.
    static bool askAutoName(TString& text);

private:
    void refill();
    bool browse(TString& text);
    void onChange();
    void onAdd(bool automatic);

    TConfigFilesEdit edit_;
    TString browsePrompt_;
    wxListBox* list_ = nullptr;
    wxStaticText* note_ = nullptr;
    wxButton* buttons_[bCount] = {};
};

// The two runs of the dialog; true on Accept, when the list holds the edited entries.
bool runLDrawConfigFilesDlg(wxWindow* parent, TStringList& list, const TString& fallbackFolder);
bool runTemplateLocationsDlg(wxWindow* parent, TStringList& list, const TString& fallbackFolder);
