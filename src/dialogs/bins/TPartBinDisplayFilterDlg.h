// The full settings of a part bin grid's display filter: the text, how its words match, which
// fields are searched and which kinds of library items may appear; the "Options ..." menu loads
// and stores the default settings and pushes the settings to every filter of one window or of
// all of them.
#pragma once

#include <wx/dialog.h>
#include <wx/menu.h>

#include <functional>

#include "dialogs/common/TDialogLinks.h"

class TAppLifecycle;
class TPartBin;
class TPartBinDisplayFilter;
struct TPartBinDisplayFilterSettings;
class wxCheckBox;
class wxRadioButton;
class wxTextCtrl;

class TPartBinDisplayFilterDlg : public wxDialog {
public:
    // The menu entries of "Options ...".
    enum : int {
        idLoadDefault = wxID_HIGHEST + 1,
        idSetAsDefault,
        idApplyToBin,
        idApplyToAll,
        idApplyToAllDefault
    };

    // bin: whose windows the "Apply" entries reach (none: they do nothing).
    TPartBinDisplayFilterDlg(wxWindow* parent, TPartBinDisplayFilter& filter, TPartBin* bin);

    // toControls: into the controls, else out of them; settings null: the dialog's own filter
    // (text and settings), else that record (the settings only).
    void filterIO(bool toControls, TPartBinDisplayFilterSettings* settings);

private:
    // Before it shows: lays out its sizers, fits itself to them and centres itself.
    void onInit(wxInitDialogEvent& event);
    void onAccept(wxCommandEvent& event);
    void onDiscard(wxCommandEvent& event);
    void onOptions(wxCommandEvent& event);
    void onLoadDefault(wxCommandEvent& event);
    void onSetAsDefault(wxCommandEvent& event);
    void onApplyToBin(wxCommandEvent& event);
    void onApplyToAll(wxCommandEvent& event);
    void onApplyToAllDefault(wxCommandEvent& event);
    void applyToWindows(bool all);

    TPartBinDisplayFilter& filter_;
    TPartBin* bin_;
    wxTextCtrl* text_ = nullptr;
    wxRadioButton* radios_[4] = {};  // ID_RADIOBUTTON1, 2, 5, 3: kinds 0, 1, 2, 3
    wxCheckBox* tests_[4] = {};
    wxCheckBox* includes_[6] = {};
    wxMenu options_;
};

// Shows the dialog on the filter; true when it ended with Accept.
bool runPartBinDisplayFilterDlg(wxWindow* parent, TPartBinDisplayFilter& filter, TPartBin* bin);

// The part bin windows open the dialog through this (the main window as parent).
void installPartBinDialogs(TAppLifecycle& life, const TDialogLinks& links);
