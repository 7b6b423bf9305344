// One of several options as radio buttons under an optional message, closed with "Select" or
// "Discard". Shown only through runChoiceDlg.
#pragma once

#include <wx/dialog.h>

#include <vector>

#include "foundation/TString.h"

class TStringList;
class wxBoxSizer;
class wxButton;
class wxFlexGridSizer;
class wxRadioButton;

// The select button's id "ID_BUTTON1", taken once at start-up.
wxWindowID choiceDlgSelectId();

class TChoiceDlg : public wxDialog {
public:
    TChoiceDlg(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize);

    // Adds the message (when not empty) and one radio button per option; tooltips, when given,
    // hold one entry per option. An initial index outside the options checks the first one.
    // Call once, before the modal run.
    void fill(const TString& message, const TStringList& options, const TStringList* tooltips, int initial);
    // The first checked option, -1 when none is.
    int checkedIndex() const;

    wxButton* selectButton() const { return select_; }
    wxButton* discardButton() const { return discard_; }
    const std::vector<wxRadioButton*>& optionButtons() const { return options_; }

private:
    void onShow(wxShowEvent& event);

    wxButton* select_ = nullptr;
    wxFlexGridSizer* mainSizer_ = nullptr;
    wxBoxSizer* contentSizer_ = nullptr;
    wxButton* discard_ = nullptr;
    std::vector<wxRadioButton*> options_;  // owned by the window tree
};

// The chosen index after "Select", else -1.
int runChoiceDlg(wxWindow* parent, const TString& title, const TString& message, const TStringList& options,
                 const TStringList* tooltips, int initial);
