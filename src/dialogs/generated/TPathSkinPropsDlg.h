// "Path skin properties": the donor part, colour and rotation of a path skin, the sizes that
// cut the path into segments, segment merging, the donor centre and the placement method. A
// mirrored or scaled rotation is flagged in red; the rotation can be copied, pasted and reset
// through the dialog's popup menu.
#pragma once

#include <memory>

#include "dialogs/common/TPropDlgBuilder.h"
#include "dialogs/placement/TPosOriClipCtrl.h"
#include "foundation/TMatrix.h"
#include "ldraw/meta/TPathMetas.h"

class TPathSkinPropsDlg;
class wxFocusEvent;
class wxShowEvent;
class wxSpinCtrl;

// Hands the chosen orientation entries to its dialog.
class TPathSkinClipCtrl : public TPosOriClipCtrl {
public:
    explicit TPathSkinClipCtrl(TPathSkinPropsDlg* owner);
    void onAction(const TPosOriClipAction& action) override;

private:
    TPathSkinPropsDlg* owner_;
};

// What the dialog edits: the donor part and colour and the skin's values.
struct TSkinDlgProps {
    TString donor;
    unsigned colorCode = 16;
    TPathSkinProps skin;
};

class TPathSkinPropsDlg : public TPropDlgBuilder {
public:
    TPathSkinPropsDlg(wxWindow* parent, TZRVPathSkinMetaLine* meta, TEditManagerSession* session);
    ~TPathSkinPropsDlg() override;

    // The skin's values into the controls.
    void init(TZRVPathSkinMetaLine* meta, TEditManagerSession* session);
    void transferColor(unsigned& code, bool toVariable);
    // Writes or reads the upper-left 3x3; reading starts from the identity.
    void transferRotation(TMatrix& m, bool toVariable);
    void updateRotationWarning();
    void onClipAction(const TPosOriClipAction& action);

    wxTextCtrl* partField() const { return part_; }
    wxTextCtrl* colorField() const { return color_; }
    wxCheckBox* hexBox() const { return hex_; }
    // Row "x-Axis", "Y-Axis", "Z-Axis"; column X, Y, Z.
    wxTextCtrl* rotationField(int row, int column) const { return rot_[row][column]; }
    wxTextCtrl* baseSizeField() const { return baseSize_; }
    wxTextCtrl* segmentSizeField() const { return segSize_; }
    wxTextCtrl* toleranceField() const { return tolerance_; }
    wxSpinCtrl* groupSpin() const { return group_; }
    wxSpinCtrl* countSpin() const { return count_; }
    wxSpinCtrl* maxMergeSpin() const { return maxMerge_; }
    wxTextCtrl* angleField() const { return angle_; }
    wxTextCtrl* rollField() const { return roll_; }
    wxChoice* edgesChoice() const { return edges_; }
    wxChoice* centerChoice() const { return center_; }
    wxTextCtrl* offsetField() const { return offset_; }
    wxChoice* typeChoice() const { return type_; }
    wxCheckBox* inlineBox() const { return inline_; }
    wxChoice* finalScaleChoice() const { return finalScale_; }
    wxTextCtrl* alignmentField() const { return alignment_; }
    wxStaticText* warningLabel() const { return warning_; }
    TPathSkinClipCtrl* clipCtrl() const { return clip_.get(); }

protected:
    void loadValues() override { init(meta_, session()); }
    // Applies the donor, colour and skin values at once and ends with OK.
    void onAccept(wxCommandEvent& event) override;
    void onDiscard(wxCommandEvent& event) override;

private:
    // Moves the controls into (toValues) or out of props.
    void transferProps(TSkinDlgProps& props, bool toValues);
    void onHexadecimal(wxCommandEvent& event);
    void onRotationKillFocus(wxFocusEvent& event);
    // Lays out, fits and centres the dialog once shown.
    void onShow(wxShowEvent& event);

    TZRVPathSkinMetaLine* meta_ = nullptr;
    bool hexShown_ = false;
    wxTextCtrl* part_ = nullptr;
    wxTextCtrl* color_ = nullptr;
    wxCheckBox* hex_ = nullptr;
    wxTextCtrl* rot_[3][3] = {};
    wxTextCtrl* baseSize_ = nullptr;
    wxTextCtrl* segSize_ = nullptr;
    wxTextCtrl* tolerance_ = nullptr;
    wxSpinCtrl* group_ = nullptr;
    wxSpinCtrl* count_ = nullptr;
    wxSpinCtrl* maxMerge_ = nullptr;
    wxTextCtrl* angle_ = nullptr;
    wxTextCtrl* roll_ = nullptr;
    wxChoice* edges_ = nullptr;
    wxChoice* center_ = nullptr;
    wxTextCtrl* offset_ = nullptr;
    wxChoice* type_ = nullptr;
    wxCheckBox* inline_ = nullptr;
    wxChoice* finalScale_ = nullptr;
    wxTextCtrl* alignment_ = nullptr;
    wxStaticText* warning_ = nullptr;
    std::unique_ptr<TPathSkinClipCtrl> clip_;
};

// True when the dialog ended with Accept.
bool runPathSkinPropsDlg(wxWindow* parent, TZRVPathSkinMetaLine* meta, TEditManagerSession* session);
