// "Mirror options": the axis, and whether orientations, positions, counterpart parts and model
// references take part. Edits the caller's record only on OK.
#pragma once

#include <wx/dialog.h>

struct TMirrorOptions;
class wxButton;
class wxCheckBox;
class wxChoice;

class TMirrorOptionsDlg : public wxDialog {
public:
    explicit TMirrorOptionsDlg(wxWindow* parent);

    // toRecord true: the controls into the record.
    void transferData(TMirrorOptions& options, bool toRecord);

    wxChoice* directionChoice() const { return direction_; }
    wxCheckBox* rotateBox() const { return rotate_; }
    wxCheckBox* positionBox() const { return position_; }
    wxCheckBox* substituteBox() const { return substitute_; }
    wxCheckBox* modelsBox() const { return models_; }
    wxButton* acceptButton() const { return accept_; }

private:
    void onAccept(wxCommandEvent& e);

    wxChoice* direction_ = nullptr;
    wxCheckBox* rotate_ = nullptr;
    wxCheckBox* position_ = nullptr;
    wxCheckBox* substitute_ = nullptr;
    wxCheckBox* models_ = nullptr;
    wxButton* accept_ = nullptr;
};

bool runMirrorOptionsDlg(wxWindow* parent, TMirrorOptions& options);
