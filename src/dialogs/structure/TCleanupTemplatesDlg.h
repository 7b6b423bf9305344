// "File cleanup option templates": named sets of clean-up options kept by the library manager. Save,
// Rename, Delete and Default change the store at once; Load copies a template into the edited
// options and is the only way the dialog ends with OK.
#pragma once

#include <wx/dialog.h>

#include <vector>

#include "foundation/TString.h"

struct TEmbedOptions;
class TLDrawManager;
class wxButton;
class wxChoice;

class TCleanupTemplatesDlg : public wxDialog {
public:
    TCleanupTemplatesDlg(wxWindow* parent, TEmbedOptions& options, TLDrawManager& library);

    // The selected template's options (the store's); null for "[New template]" or none.
    const TEmbedOptions* getSelectedTemplate() const;
    void updateButtons();
    // Fills the choice sorted by name and selects the template (null: keeps the current one).
    void fillTemplateList(const TEmbedOptions* wanted);

    wxChoice* templateChoice() const { return choice_; }
    wxButton* button(int i) const { return buttons_[i]; }
    enum { bSave, bLoad, bRename, bDelete, bDefault, bClose, bCount };

private:
    void onSave();
    void onLoad();
    void onRename();
    void onDelete();
    void onDefault();
    // The template's place in the store, -1 for none.
    int storeIndex(const TEmbedOptions* record) const;

    TEmbedOptions& options_;
    TLDrawManager& library_;
    std::vector<const TEmbedOptions*> records_;  // the choice's entries 1..n, the store's
    wxChoice* choice_ = nullptr;
    wxButton* buttons_[bCount] = {};
};

bool runCleanupTemplatesDlg(wxWindow* parent, TEmbedOptions& options, TLDrawManager& library);
