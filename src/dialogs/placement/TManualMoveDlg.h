// "Manual movement": moves the selection to a typed position of its centre or by a typed
// vector, both in grid coordinates; Accept applies one undoable move.
#pragma once

#include <wx/dialog.h>

#include "dialogs/placement/TPosOriClipCtrl.h"

class TEditManagerSession;
class TEditorView;
class wxRadioButton;
class wxTextCtrl;

class TManualMoveDlg : public wxDialog, public TPosOriClipListener {
public:
    TManualMoveDlg(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize);
    ~TManualMoveDlg() override;

    void init(TEditorView* view);
    void onPosOriClipAction(const TPosOriClipAction& action) override;

    wxRadioButton* newPositionButton() const { return newPos_; }
    wxRadioButton* vectorButton() const { return vector_; }
    wxTextCtrl* field(int axis) const { return fields_[axis]; }

private:
    void onAccept(wxCommandEvent& e);
    void onModeChanged(wxCommandEvent& e);

    TEditorView* view_ = nullptr;
    TEditManagerSession* session_ = nullptr;
    TPoint3 startCentre_{0, 0, 0};
    bool initialising_ = true;
    wxRadioButton* newPos_ = nullptr;
    wxRadioButton* vector_ = nullptr;
    wxTextCtrl* fields_[3] = {};
};
