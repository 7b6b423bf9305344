// "File cleanup": the options with which a whole MPD file is reshaped (prefixes, embedding,
// redirections, unused subfiles, header, author and licence). Opens the OMR prefix and the
// templates dialogs; the clean-up itself is the command's.
#pragma once

#include <wx/dialog.h>

#include "foundation/TString.h"

struct TEmbedOptions;
class TLDFile;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxComboBox;
class wxTextCtrl;

class TFileCleanupDlg : public wxDialog {
public:
    // file: what "Detect" and "OMR settings" look at (may be null).
    TFileCleanupDlg(wxWindow* parent, TLDFile* file);

    // toRecord true: the controls into the options.
    void transferData(TEmbedOptions& options, bool toRecord);

    enum TextField { tfPrefixDel, tfPrefixAdd, tfAuthor, tfUser, tfCount };
    enum Check {
        cbEmbed, cbMoved, cbAlias, cbColoured, cbOrder, cbSyncName, cbSyncDescr, cbLDrawUser, cbForceAuthor,
        cbForceLicense, cbCount
    };
    enum Button { bAccept, bDiscard, bClear, bOmrSettings, bDefAuthor, bTemplates, bDetect, bOmrPrefix, bCount };
    wxTextCtrl* text(int i) const { return texts_[i]; }
    wxCheckBox* check(int i) const { return checks_[i]; }
    wxButton* button(int i) const { return buttons_[i]; }
    wxChoice* removalChoice() const { return sfDel_; }
    wxComboBox* licenseCombo() const { return license_; }

private:
    void onDetect();
    void onOmrPrefix();
    void onAccept();
    void onClearSettings();
    void onOmrSettings();
    void onUseDefaultAuthor();
    void onTemplates();

    TLDFile* file_;
    wxTextCtrl* texts_[tfCount] = {};
    wxCheckBox* checks_[cbCount] = {};
    wxButton* buttons_[bCount] = {};
    wxChoice* sfDel_ = nullptr;
    wxComboBox* license_ = nullptr;
};

// The most common subfile name prefix of the file (at least 2 names, 3 characters); empty
// when none qualifies or the file has fewer than two subfiles.
void detectCleanupPrefix(const TLDFile* file, TString& prefix);

bool runFileCleanupDlg(wxWindow* parent, TEmbedOptions& options, TLDFile* file);
