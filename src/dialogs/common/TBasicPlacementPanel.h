// The toolkit's own position and orientation panel: the position as three numbers, the
// orientation as the nine numbers of a reference line and an optional custom selection centre.
// Used by property dialogs until the placement dialogs install their panel.
#pragma once

#include "dialogs/common/TPlacementPanelBase.h"

class wxCheckBox;
class wxTextCtrl;

class TBasicPlacementPanel : public TPlacementPanelBase {
public:
    TBasicPlacementPanel(wxWindow* parent, wxWindowID id);

    // The session's placement state is the placement dialogs' business; this panel needs none.
    void init(TEditManagerSession* session, const TMatrix& matrix, int decimals, bool customCenterAllowed) override;
    bool checkValues(TString& reason, wxWindow*& field) override;
    bool applyValues() override;
    const TMatrix& matrix() const override { return matrix_; }
    std::optional<TPoint3> getCustomCenter() const override;

    wxTextCtrl* positionField(int axis) const { return pos_[axis]; }
    wxTextCtrl* orientationField() const { return ori_; }
    wxCheckBox* centerCheck() const { return useCenter_; }
    wxTextCtrl* centerField(int axis) const { return center_[axis]; }

private:
    void updateCenterState();

    wxTextCtrl* pos_[3] = {};
    wxTextCtrl* ori_ = nullptr;
    wxCheckBox* useCenter_ = nullptr;
    wxTextCtrl* center_[3] = {};
    TMatrix matrix_;
    TPoint3 centerValue_;
    bool centerAllowed_ = false;
    bool centerOn_ = false;
    int decimals_ = 3;
};
