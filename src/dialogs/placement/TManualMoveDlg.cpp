/*
 * Turns three typed coordinates into one translation of the selection. init stores the selection's
 * centre and shows it; switching the mode converts the fields between a position and an offset
 * from that stored centre. Accept reads the fields, has movementVector turn them into a model
 * space vector and passes it to the session as a matrix. The centre is read once per load, so both
 * modes refer to the same starting point.
 */
#include "dialogs/placement/TManualMoveDlg.h"

#include <wx/gbsizer.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialogs/placement/TPlacementFields.h"
#include "edit/TEditManagerSession.h"
#include "foundation/wx/WxString.h"
#include "view/TEditorView.h"

TManualMoveDlg::TManualMoveDlg(wxWindow* parent, TEditorView* view)
    : TPropDlgBuilder(parent, nullptr, view ? view->session() : nullptr, fromWxString(tr("Manual movement")),
                      placementui::toolFrame()),
      view_(view),
      session_(view ? view->session() : nullptr) {
    // Registers this dialog as the listener of the clip buttons for a position only; their actions
    // arrive in onPosOriClipAction.
    setUpClipCtrl(this, pciPos, TString("coordinates"));

    // Two full-width rows: the mode, the coordinates.
    wxPanel* modePanel =
        placementui::newRadioPair(this, newPos_, {"New position", "Coordinates are the new position of the selection"},
                                  vector_, {"Movement vector", "Coordinates are added to the existing ones"});
    addCustom(modePanel, 0, 0);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, tr("Coordinates")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    static const char* const kLabels[3] = {"X", "Y", "Z"};
    static const char* const kTips[3] = {"X Position / Movement", "Y Position / Movement", "Z Position / Movement"};
    static const char* const kNames[3] = {"ID_TEXTCTRL1", "ID_TEXTCTRL2", "ID_TEXTCTRL3"};
    for (int i = 0; i < 3; ++i) {
        row->Add(new wxStaticText(this, wxID_ANY, tr(kLabels[i])), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        fields_[i] = placementui::newField(this, kTips[i], kNames[i]);
        row->Add(fields_[i], 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    }
    addCustom(row, 0, 1);
    rowSizer()->AddGrowableCol(0);

    footerSizer()->Add(new wxStaticText(this, wxID_ANY, tr("All coordinates are relative to the current grid")), 1,
                       wxALIGN_CENTER_VERTICAL | wxALL, 5);

    newPos_->Bind(wxEVT_RADIOBUTTON, &TManualMoveDlg::onModeChanged, this);
    vector_->Bind(wxEVT_RADIOBUTTON, &TManualMoveDlg::onModeChanged, this);
}

TManualMoveDlg::~TManualMoveDlg() = default;

// Must run before the fields mean anything, as it sets the centre that both modes are measured
// from. Without a session the centre keeps its former value.
void TManualMoveDlg::init(TEditorView* view) {
    view_ = view;
    session_ = view ? view->session() : nullptr;
    if (session_)
        session_->getSelectionCenter(startCentre_, true);
    // Fresh props have newPosition set, so loading selects the position mode, and the centre shown
    // is then a valid position.
    TManualMoveProps props;
    props.coordinates = startCentre_;
    transferProps(props, false);
    // From here on a mode change converts the fields; before this, they hold nothing worth
    // converting.
    initialising_ = false;
}

void TManualMoveDlg::transferProps(TManualMoveProps& props, bool toValues) {
    if (toValues) {
        props.newPosition = newPos_->GetValue();
        props.coordinates = placementui::readPoint(fields_);
        return;
    }
    // Both buttons are set explicitly, so they agree whichever mode was active before.
    newPos_->SetValue(props.newPosition);
    vector_->SetValue(!props.newPosition);
    placementui::writePoint(fields_, props.coordinates, 3);
}

void TManualMoveDlg::onModeChanged(wxCommandEvent&) {
    if (initialising_)
        return;
    TPoint3 v = placementui::readPoint(fields_);
    const TPoint3& c = startCentre_;
    // With the centre at (10, 0, 0), the position 30 becomes the vector 20, and switching back
    // gives 30 again. The selection's target stays the same through the switch.
    if (vector_->GetValue())
        v = TPoint3(v.x - c.x, v.y - c.y, v.z - c.z);
    else
        v = TPoint3(v.x + c.x, v.y + c.y, v.z + c.z);
    placementui::writePoint(fields_, v, 3);
}

void TManualMoveDlg::applyValues() {
    if (!session_)
        return;
    TManualMoveProps props;
    transferProps(props, true);
    // The result is already in model directions, so the matrix carries a plain translation and no
    // turn.
    const TPoint3 v = movementVector(session_->editFrame(), props.newPosition, props.coordinates, startCentre_);
    TMatrix m;
    m.setPos(v);
    session_->transformSelection(m, true);
}

void TManualMoveDlg::onPosOriClipAction(const TPosOriClipAction& action) {
    placementui::applyPointClipAction(fields_, action);
}
