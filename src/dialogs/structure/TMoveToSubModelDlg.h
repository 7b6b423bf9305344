// "Move selection to new submodel": a new file or a new MPD submodel, and how the moved lines
// are placed in it. Accept writes the editing manager's record, which is remembered.
#pragma once

#include <wx/dialog.h>

struct TMoveSel2NewSfOptions;
class wxBoxSizer;
class wxButton;
class wxRadioButton;

class TMoveToSubModelDlg : public wxDialog {
public:
    TMoveToSubModelDlg(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                       const wxSize& size = wxDefaultSize);

    void setOptions(TMoveSel2NewSfOptions& options);

    wxRadioButton* newFileButton() const { return newFile_; }
    wxRadioButton* newSubModelButton() const { return newSubModel_; }
    // 0 "Relative pos only", 1 "Relative", 2 "Absolute".
    wxRadioButton* placementButton(int placement) const { return placement_[placement]; }
    wxButton* acceptButton() const { return accept_; }

private:
    void onAccept(wxCommandEvent& e);
    void onShow(wxShowEvent& e);

    TMoveSel2NewSfOptions* options_ = nullptr;
    wxBoxSizer* top_ = nullptr;
    wxRadioButton* newFile_ = nullptr;
    wxRadioButton* newSubModel_ = nullptr;
    wxRadioButton* placement_[3] = {};
    wxButton* accept_ = nullptr;
};

bool runMoveToSubModelDlg(wxWindow* parent, TMoveSel2NewSfOptions& options);
