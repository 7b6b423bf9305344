// "Manual rotation ": turns the selection by an angle about the editing plane's axis, by roll,
// pitch and yaw, by an angle about a vector or by a typed matrix, about the selection centre or
// a typed one, on top of the main item's orientation or from the identity ("Absolute
// rotation"). All numbers are relative to the grid; Accept applies one undoable change.
#pragma once

#include "dialogs/common/TPropDlgBuilder.h"
#include "dialogs/placement/TPlacementLogic.h"

class TEditorView;
class TPosOriClipCtrl;
class TRotateClipCtrl;
class wxChoicebook;

// The dialog's props object is TRotateInput: the page and every field.
class TRotateDlg : public TPropDlgBuilder {
public:
    TRotateDlg(wxWindow* parent, TEditorView* view);
    ~TRotateDlg() override;

    // The first page and empty fields; the centre fields hold the selection's centre.
    void init(TEditorView* view);

    void onClipAction(TPosOriClipCtrl* control, const TPosOriClipAction& action);
    // The input as the fields hold it.
    TRotateInput input() const;
    // Checks the matrix page's matrix and shows the info line; false when it fails.
    bool updateInfo();

    wxChoicebook* book() const { return book_; }
    wxTextCtrl* planeAngleField() const { return planeAngle_; }
    wxTextCtrl* rpyField(int i) const { return rpy_[i]; }
    wxTextCtrl* vectorField(int i) const { return vector_[i]; }
    wxTextCtrl* vectorAngleField() const { return vectorAngle_; }
    // Row: the axis of its label; column: the value named last in its tooltip.
    wxTextCtrl* matrixField(int row, int column) const { return matrix_[row][column]; }
    wxTextCtrl* centreField(int i) const { return centre_[i]; }
    wxCheckBox* overrideCheck() const { return override_; }
    wxRadioButton* modelSpaceButton() const { return modelSpace_; }
    wxRadioButton* mainPartSpaceButton() const { return mainSpace_; }
    wxCheckBox* absoluteCheck() const { return absolute_; }
    wxStaticText* infoLine() const { return info_; }
    TRotateClipCtrl* vectorClip() const { return vectorClip_; }
    TRotateClipCtrl* matrixClip() const { return matrixClip_; }
    TRotateClipCtrl* centreClip() const { return centreClip_; }

protected:
    void loadValues() override { init(view_); }
    // Accept needs a valid page and a rotation to apply (a refusal is shown as a message).
    bool validateValues() override;
    void applyValues() override;

private:
    void updateEnabling();
    void onCenterSpaceChanged(wxCommandEvent& e);
    void writeMatrix(const TMatrix& m);
    TMatrix readMatrix() const;

    TEditorView* view_ = nullptr;
    TEditManagerSession* session_ = nullptr;
    bool absoluteAllowed_ = true;
    bool initialising_ = true;
    bool valid_ = true;
    TPoint3 startCentre_{0, 0, 0};
    TMatrix result_;
    TRotateClipCtrl* vectorClip_ = nullptr;
    TRotateClipCtrl* matrixClip_ = nullptr;
    TRotateClipCtrl* centreClip_ = nullptr;

    wxChoicebook* book_ = nullptr;
    wxTextCtrl* planeAngle_ = nullptr;
    wxTextCtrl* rpy_[3] = {};
    wxTextCtrl* vector_[3] = {};
    wxTextCtrl* vectorAngle_ = nullptr;
    wxTextCtrl* matrix_[3][3] = {};
    wxCheckBox* override_ = nullptr;
    wxRadioButton* modelSpace_ = nullptr;
    wxRadioButton* mainSpace_ = nullptr;
    wxStaticText* centreLabel_ = nullptr;
    wxStaticText* centreLabels_[3] = {};
    wxTextCtrl* centre_[3] = {};
    wxStaticText* info_ = nullptr;
    wxCheckBox* absolute_ = nullptr;
};
