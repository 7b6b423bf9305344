// The copy and paste options: one row per conversion question (shown only when it applies to
// the lines at hand) with the answers "Yes", "No", "Always" and "Never". Serves the copy, the
// paste and the defaults command; only a confirm writes the chosen answers back.
#pragma once

#include <wx/dialog.h>

#include <array>

#include "ldraw/model/TClipboardOptions.h"

class wxButton;
class wxFlexGridSizer;
class wxPanel;
class wxRadioButton;
class wxStaticText;

enum TPasteOptionsMode : int { pomCopy = 0, pomPaste = 1, pomDefaults = 2 };

class TPasteOptionsDlg : public wxDialog {
public:
    TPasteOptionsDlg(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize);

    // Title and confirm button by the mode, then the record into the rows.
    void dataToDialog(TClipboardOptions& options, int mode);
    // toDialog false: every row's selected answer back into the record (applies never changes).
    void transferData(TClipboardOptions& options, bool toDialog);
    static void transferQuestion(wxStaticText* label, wxPanel* panel, TClipboardQuestion& question, bool toDialog);

    wxButton* confirmButton() const { return confirm_; }
    wxButton* discardButton() const { return discard_; }
    wxStaticText* label(int row) const { return labels_[size_t(row)]; }
    wxPanel* panel(int row) const { return panels_[size_t(row)]; }
    // Answer i of the row ("Yes", "No", "Always", "Never").
    wxRadioButton* answer(int row, int i) const;

private:
    void onShow(wxShowEvent& event);

    wxFlexGridSizer* topSizer_ = nullptr;
    std::array<wxStaticText*, ceCount> labels_{};
    std::array<wxPanel*, ceCount> panels_{};
    wxButton* confirm_ = nullptr;
    wxButton* discard_ = nullptr;
};

// Runs the dialog modally; true (the chosen answers stored) only when confirmed.
bool runPasteOptionsDlg(wxWindow* parent, TClipboardOptions& options, int mode);
