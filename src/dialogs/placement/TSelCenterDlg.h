// "Selection center": switches the selection's custom centre on or off, makes it static and
// places it by numbers in grid or main-part space; Accept applies one undoable centre change.
#pragma once

#include <wx/menu.h>

#include "dialogs/common/TPropDlgBuilder.h"
#include "dialogs/placement/TPosOriClipCtrl.h"

class TEditorView;

// What the dialog edits: the custom centre switches and the position as shown (in the space
// the dialog shows).
struct TSelCenterProps {
    bool useCustom = false;
    bool isStatic = false;
    bool partSpace = false;
    TPoint3 position{0, 0, 0};
};

class TSelCenterDlg : public TPropDlgBuilder, public TPosOriClipListener {
public:
    TSelCenterDlg(wxWindow* parent, TEditorView* view);
    ~TSelCenterDlg() override;

    // The session's centre settings and the selection's centre.
    void init(TEditorView* view);

    void onPosOriClipAction(const TPosOriClipAction& action) override;
    // The "Use ..." entries: 0 selection absolute centre, 1 main part origin, 2 main part
    // absolute centre.
    void useEntry(int entry);

    wxCheckBox* useCustomCheck() const { return useCustom_; }
    wxCheckBox* staticCheck() const { return static_; }
    wxRadioButton* gridSpaceButton() const { return gridSpace_; }
    wxRadioButton* mainPartSpaceButton() const { return partSpace_; }
    wxTextCtrl* field(int axis) const { return fields_[axis]; }
    wxMenu& useMenu() { return useMenu_; }

protected:
    void loadValues() override { init(view_); }
    // Without a session Accept does nothing.
    bool validateValues() override { return session_ != nullptr; }
    void applyValues() override;

private:
    void transferProps(TSelCenterProps& props, bool toValues);
    void setPosition(TPoint3 p, bool gridRelative);
    void updateEnabling();
    void onSpaceChanged(wxCommandEvent& e);

    TEditorView* view_ = nullptr;
    TEditManagerSession* session_ = nullptr;
    bool initialising_ = true;
    wxMenu useMenu_;
    int useIds_[3] = {};
    wxCheckBox* useCustom_ = nullptr;
    wxCheckBox* static_ = nullptr;
    wxRadioButton* gridSpace_ = nullptr;
    wxRadioButton* partSpace_ = nullptr;
    wxStaticText* posLabel_ = nullptr;
    wxStaticText* labels_[3] = {};
    wxTextCtrl* fields_[3] = {};
};
