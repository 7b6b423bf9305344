// "Manual movement": moves the selection to a typed position of its centre or by a typed
// vector, both in grid coordinates; Accept applies one undoable move.
#pragma once

#include "dialogs/common/TPropDlgBuilder.h"
#include "dialogs/placement/TPosOriClipCtrl.h"

class TEditorView;

// What the dialog edits: whether the coordinates are the new position or a vector, and them.
struct TManualMoveProps {
    bool newPosition = true;
    TPoint3 coordinates{0, 0, 0};
};

class TManualMoveDlg : public TPropDlgBuilder, public TPosOriClipListener {
public:
    TManualMoveDlg(wxWindow* parent, TEditorView* view);
    ~TManualMoveDlg() override;

    // The selection's centre as the new position.
    void init(TEditorView* view);

    void onPosOriClipAction(const TPosOriClipAction& action) override;

    wxRadioButton* newPositionButton() const { return newPos_; }
    wxRadioButton* vectorButton() const { return vector_; }
    wxTextCtrl* field(int axis) const { return fields_[axis]; }

protected:
    void loadValues() override { init(view_); }
    // Without a session Accept does nothing.
    bool validateValues() override { return session_ != nullptr; }
    void applyValues() override;

private:
    void transferProps(TManualMoveProps& props, bool toValues);
    void onModeChanged(wxCommandEvent& e);

    TEditorView* view_ = nullptr;
    TEditManagerSession* session_ = nullptr;
    TPoint3 startCentre_{0, 0, 0};
    bool initialising_ = true;
    wxRadioButton* newPos_ = nullptr;
    wxRadioButton* vector_ = nullptr;
    wxTextCtrl* fields_[3] = {};
};
