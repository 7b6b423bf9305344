// The position and orientation panel that property dialogs embed: one placement (position and
// orientation) and the selection centre as numbers, stored in model space and shown absolute or
// relative to the session's grid, the centre also in the placement's own space. It warns when
// the orientation mirrors or scales and offers copy, paste and reset through its menu. It
// changes nothing in the session; the embedding dialog applies what it reads back.
#pragma once

#include "dialogs/common/TPlacementPanelBase.h"
#include "dialogs/placement/TPosOriClipCtrl.h"
#include "edit/TEditFrame.h"

class wxCheckBox;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

class TPlacementPanel : public TPlacementPanelBase, public TPosOriClipListener {
public:
    TPlacementPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize);
    ~TPlacementPanel() override;

    void init(TEditManagerSession* session, const TMatrix& matrix, int decimals, bool customCenterAllowed) override;
    // Every field reads (a text that is no number counts as 0).
    bool checkValues(TString& reason, wxWindow*& field) override;
    bool applyValues() override;
    const TMatrix& matrix() const override { return values_.placement; }
    std::optional<TPoint3> getCustomCenter() const override;
    const TPoint3& centre() const { return values_.centre; }

    void onPosOriClipAction(const TPosOriClipAction& action) override;

    // For tests and embedding dialogs.
    wxRadioButton* absoluteButton() const { return absolute_; }
    wxRadioButton* relativeButton() const { return relative_; }
    wxRadioButton* modelSpaceButton() const { return modelSpace_; }
    wxRadioButton* partSpaceButton() const { return partSpace_; }
    wxCheckBox* centerCheck() const { return useCentre_; }
    wxTextCtrl* positionField(int axis) const { return pos_[axis]; }
    // Display row and column 0 to 2.
    wxTextCtrl* orientationField(int row, int column) const { return ori_[row][column]; }
    wxTextCtrl* centerField(int axis) const { return centreFields_[axis]; }
    wxStaticText* determinantWarning() const { return warning_; }
    // A field lost the focus (the edit takes effect).
    void fieldsEdited(bool checkDeterminant);

private:
    enum Parts { partPos = 1, partOri = 2, partCentre = 4 };
    void transferValues(TMatrix& m, bool toVariable, int parts);
    void refreshFields(bool centreOnly);
    void updateEnabling();
    void updateDeterminantWarning();
    void onUseCentreClick(wxCommandEvent& e);

    TEditManagerSession* session_ = nullptr;
    int decimals_ = 3;
    bool initialised_ = false;
    bool centreAllowed_ = false;
    TPlacementValues values_;
    TEditFrame worldFrame_{nullptr};  // without a session
    TEditFrame* frame_ = &worldFrame_;

    wxRadioButton* absolute_ = nullptr;
    wxRadioButton* relative_ = nullptr;
    wxStaticText* warning_ = nullptr;
    wxTextCtrl* pos_[3] = {};
    wxTextCtrl* ori_[3][3] = {};
    wxCheckBox* useCentre_ = nullptr;
    wxRadioButton* modelSpace_ = nullptr;
    wxRadioButton* partSpace_ = nullptr;
    wxStaticText* centreLabels_[3] = {};
    wxTextCtrl* centreFields_[3] = {};
};
