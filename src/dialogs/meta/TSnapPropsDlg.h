// The property dialogs of the six snap metas. Each shows a detached copy of the meta's values
// (a property object), and Accept hands a new object, filled from the controls, to the session
// together with the placement panel's matrix: one undoable change. The meta itself is never
// touched by the dialog; the meta's normalisation applies when the change is done.
#pragma once

#include "dialogs/common/TPropDlgBuilder.h"

class TSnapPropsObj;
class TSnapShapeProps;
struct TSnapGridRepeat;
class wxItemContainer;

// Caption tables; an item's index is the property value.
extern const char* const snapShapeCaptions[5];

class TSnapPropsDlg : public TPropDlgBuilder {
public:
    using TPropDlgBuilder::TPropDlgBuilder;

    // Adds the kind's rows; called once before the dialog runs.
    virtual void buildRows() = 0;

protected:
    void loadValues() override;
    void applyValues() override;
    // Moves every control into (toValues) or out of the property object of the meta's kind.
    virtual void transferProps(TSnapPropsObj& props, bool toValues) = 0;

    // ---- rows shared by several kinds, at column and row of the grid
    wxTextCtrl* addIdRow(int column, int row);
    wxTextCtrl* addGroupRow(int column, int row);
    wxChoice* addScaleRow(int column, int row);
    wxChoice* addMirrorRow(int column, int row);
    wxChoice* addGenderRow(int column, int row);
    wxChoice* addGenderOffsetRow(int column, int row);
    wxChoice* addCapsRow(int column, int row);
    wxCheckBox* addCenterRow(int column, int row);
    wxCheckBox* addSlideRow(int column, int row);
    // The count, step and centre of the grid axes X, Y and Z, one row each from row.
    void addGridRows(int row);
    // A label and a number or text field.
    wxTextCtrl* addValueRow(int column, int row, const char* caption, const char* tip, int columnSpan = 1);

    // The identifier, group, scale and mirror rows (those that were added).
    void transferShapeCore(TSnapShapeProps& props, bool toValues);
    void transferGrid(TSnapGridRepeat& grid, bool toValues);

    // Text kinds of the fields: exact text, a number shown with three decimals (text that is no
    // number reads 0), a whole number (no number reads 0); selections by item index.
    static void transferString(wxTextCtrl* field, TString& value, bool toValues);
    static void transferNumber(wxTextCtrl* field, double& value, bool toValues);
    static void transferCount(wxTextCtrl* field, int& value, bool toValues);
    static void transferIndex(wxItemContainer* field, int& value, bool toValues);
    static void transferFlag(wxCheckBox* field, bool& value, bool toValues);

private:
    wxTextCtrl* id_ = nullptr;
    wxTextCtrl* group_ = nullptr;
    wxChoice* scale_ = nullptr;
    wxChoice* mirror_ = nullptr;
    wxTextCtrl* gridCount_[3] = {};
    wxTextCtrl* gridStep_[3] = {};
    wxCheckBox* gridCenter_[3] = {};
};

// The constructor and overrides every kind's dialog below declares.
#define ZARVO_SNAP_PROPS_DLG_MEMBERS    \
public:                                 \
    using TSnapPropsDlg::TSnapPropsDlg; \
    void buildRows() override;          \
                                        \
protected:                              \
    void transferProps(TSnapPropsObj& props, bool toValues) override;

class TSnapClipPropsDlg : public TSnapPropsDlg {
    ZARVO_SNAP_PROPS_DLG_MEMBERS

private:
    wxTextCtrl* radius_ = nullptr;
    wxTextCtrl* length_ = nullptr;
    wxCheckBox* center_ = nullptr;
    wxCheckBox* slide_ = nullptr;
};

class TSnapClearPropsDlg : public TSnapPropsDlg {
    ZARVO_SNAP_PROPS_DLG_MEMBERS

private:
    wxTextCtrl* clearId_ = nullptr;
};

class TSnapCylPropsDlg : public TSnapPropsDlg {
    ZARVO_SNAP_PROPS_DLG_MEMBERS

private:
    wxChoice* gender_ = nullptr;
    wxChoice* caps_ = nullptr;
    wxTextCtrl* sections_ = nullptr;
    wxCheckBox* center_ = nullptr;
    wxCheckBox* slide_ = nullptr;
};

class TSnapFgrPropsDlg : public TSnapPropsDlg {
    ZARVO_SNAP_PROPS_DLG_MEMBERS

private:
    wxChoice* genderOffset_ = nullptr;
    wxTextCtrl* radius_ = nullptr;
    wxTextCtrl* sequence_ = nullptr;
    wxCheckBox* center_ = nullptr;
};

class TSnapGenPropsDlg : public TSnapPropsDlg {
    ZARVO_SNAP_PROPS_DLG_MEMBERS

private:
    wxChoice* gender_ = nullptr;
    wxComboBox* shape_ = nullptr;
    wxTextCtrl* sizes_ = nullptr;
    wxComboBox* match_ = nullptr;
    wxComboBox* placement_ = nullptr;
};

class TSnapInclPropsDlg : public TSnapPropsDlg {
    ZARVO_SNAP_PROPS_DLG_MEMBERS
    // Refuses a reference that would make the file use itself.
    bool validateValues() override;

private:
    wxTextCtrl* reference_ = nullptr;
};

// The runners, one per kind: the dialog titled "<Kind> snap meta properties" over the meta; true
// when the user accepted (whether or not the session then changed anything).
bool runClipSnapPropsDlg(wxWindow* parent, TLDLineBase* meta, TEditManagerSession* session);
bool runClearSnapPropsDlg(wxWindow* parent, TLDLineBase* meta, TEditManagerSession* session);
bool runCylSnapPropsDlg(wxWindow* parent, TLDLineBase* meta, TEditManagerSession* session);
bool runFgrSnapPropsDlg(wxWindow* parent, TLDLineBase* meta, TEditManagerSession* session);
bool runGenSnapPropsDlg(wxWindow* parent, TLDLineBase* meta, TEditManagerSession* session);
bool runInclSnapPropsDlg(wxWindow* parent, TLDLineBase* meta, TEditManagerSession* session);
