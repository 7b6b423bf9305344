#include "dialogs/placement/TManualMoveDlg.h"

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialogs/common/TDialogIcon.h"
#include "dialogs/placement/TPlacementFields.h"
#include "edit/TEditManagerSession.h"
#include "view/TEditorView.h"


TManualMoveDlg::TManualMoveDlg(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxDialog(parent, id, tr("Manual movement"), pos, size, wxDEFAULT_DIALOG_STYLE) {
    setUpClipCtrl(this, pciPos, TString("coordinates"));
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* modePanel = new wxPanel(this, wxID_ANY);
    auto* modeRow = new wxBoxSizer(wxHORIZONTAL);
    newPos_ = new wxRadioButton(modePanel, wxID_ANY, tr("New position"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    newPos_->SetToolTip(tr("Coordinates are the new position of the selection"));
    vector_ = new wxRadioButton(modePanel, wxID_ANY, tr("Movement vector"));
    vector_->SetToolTip(tr("Coordinates are added to the existing ones"));
    modeRow->Add(newPos_, 0, wxALL, 5);
    modeRow->Add(vector_, 0, wxALL, 5);
    modePanel->SetSizer(modeRow);
    top->Add(modePanel, 0, wxALL | wxEXPAND, 5);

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
    top->Add(row, 0, wxALL | wxEXPAND, 5);

    auto* buttons = new wxFlexGridSizer(1, 3, 0, 0);
    buttons->AddGrowableCol(2);
    wxButton* accept = placementui::newAcceptButton(this);
    buttons->Add(accept, 0, wxALL, 5);
    buttons->Add(placementui::newDiscardButton(this), 0, wxALL, 5);
    buttons->Add(new wxStaticText(this, wxID_ANY, tr("All coordinates are relative to the current grid")), 1,
                 wxALIGN_CENTER_VERTICAL | wxALL, 5);
    top->Add(buttons, 0, wxALL | wxEXPAND, 5);
    SetSizer(top);

    accept->Bind(wxEVT_BUTTON, &TManualMoveDlg::onAccept, this);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_CANCEL); }, wxID_CANCEL);
    newPos_->Bind(wxEVT_RADIOBUTTON, &TManualMoveDlg::onModeChanged, this);
    vector_->Bind(wxEVT_RADIOBUTTON, &TManualMoveDlg::onModeChanged, this);
    Bind(wxEVT_SHOW, [this](wxShowEvent& e) {
        if (e.IsShown()) {
            GetSizer()->Layout();
            GetSizer()->Fit(this);
            Centre(wxBOTH);
        }
        e.Skip();
    });
    setDialogIcon(this, TString());
    GetSizer()->Fit(this);
}

TManualMoveDlg::~TManualMoveDlg() = default;

void TManualMoveDlg::init(TEditorView* view) {
    view_ = view;
    session_ = view ? view->session() : nullptr;
    if (session_)
        session_->getSelectionCenter(startCentre_, true);
    newPos_->SetValue(true);
    vector_->SetValue(false);
    placementui::writePoint(fields_, startCentre_, 3);
    initialising_ = false;
}

void TManualMoveDlg::onModeChanged(wxCommandEvent&) {
    if (initialising_)
        return;
    TPoint3 v = placementui::readPoint(fields_);
    const TPoint3& c = startCentre_;
    if (vector_->GetValue())
        v = TPoint3(v.x - c.x, v.y - c.y, v.z - c.z);
    else
        v = TPoint3(v.x + c.x, v.y + c.y, v.z + c.z);
    placementui::writePoint(fields_, v, 3);
}

void TManualMoveDlg::onAccept(wxCommandEvent&) {
    if (!session_)
        return;
    const TPoint3 v =
        movementVector(session_->editFrame(), newPos_->GetValue(), placementui::readPoint(fields_), startCentre_);
    TMatrix m;
    m.setPos(v);
    session_->transformSelection(m, true);
    EndModal(wxID_OK);
}

void TManualMoveDlg::onPosOriClipAction(const TPosOriClipAction& action) {
    if (action.doCopy) {
        TPosOriClipCtrl::copyPoint(placementui::readPoint(fields_), -1);
    } else if (action.doPaste) {
        TPoint3 p;
        if (TPosOriClipCtrl::pastePoint(p))
            placementui::writePoint(fields_, p, 3);
    } else if (action.doReset) {
        placementui::writePoint(fields_, TPoint3(0, 0, 0), 3);
    }
}
