#include "dialogs/placement/TSelCenterDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialogs/common/TDialogIcon.h"
#include "dialogs/placement/TPlacementFields.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "view/TEditorView.h"


TSelCenterDlg::TSelCenterDlg(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxDialog(parent, id, tr("Selection center"), pos, size, wxDEFAULT_DIALOG_STYLE) {
    static const char* const kUse[3] = {"Selection absolute center", "Mainpart origin", "Mainpart absolute center"};
    for (int i = 0; i < 3; ++i) {
        useIds_[i] = wxWindow::NewControlId();
        useMenu_.Append(useIds_[i], tr(kUse[i]));
    }
    setUpClipCtrl(this, pciPos, TString("position"));

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* checkPanel = new wxPanel(this, wxID_ANY);
    auto* checkRow = new wxBoxSizer(wxHORIZONTAL);
    useCustom_ = new wxCheckBox(checkPanel, wxID_ANY, tr("Use custom selection center"));
    useCustom_->SetToolTip(tr("Use the given selection center instead of the main parts origin"));
    static_ = new wxCheckBox(checkPanel, wxID_ANY, tr("Custom selection center iis static"));
    static_->SetToolTip(tr("Keep custom selection center between selections"));
    checkRow->Add(useCustom_, 0, wxALL, 5);
    checkRow->Add(static_, 0, wxALL, 5);
    checkPanel->SetSizer(checkRow);
    top->Add(checkPanel, 0, wxALL | wxEXPAND, 5);

    auto* spacePanel = new wxPanel(this, wxID_ANY);
    auto* spaceRow = new wxBoxSizer(wxHORIZONTAL);
    gridSpace_ = new wxRadioButton(spacePanel, wxID_ANY, tr("Pos in model(grid)space"), wxDefaultPosition,
                                   wxDefaultSize, wxRB_GROUP);
    gridSpace_->SetToolTip(tr("Display the postion below in modelspace grid coordinates"));
    partSpace_ = new wxRadioButton(spacePanel, wxID_ANY, tr("Pos in mainpart space"));
    partSpace_->SetToolTip(tr("Display the postion below in mainpart space coordinates"));
    spaceRow->Add(gridSpace_, 0, wxALL, 5);
    spaceRow->Add(partSpace_, 0, wxALL, 5);
    spacePanel->SetSizer(spaceRow);
    top->Add(spacePanel, 0, wxALL | wxEXPAND, 5);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    posLabel_ = new wxStaticText(this, wxID_ANY, tr("Position"));
    row->Add(posLabel_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    static const char* const kLabels[3] = {"X", "Y", "Z"};
    static const char* const kTips[3] = {"X Location", "Y Location", "Z Location"};
    static const char* const kNames[3] = {"ID_TEXTCTRL1", "ID_TEXTCTRL2", "ID_TEXTCTRL3"};
    for (int i = 0; i < 3; ++i) {
        labels_[i] = new wxStaticText(this, wxID_ANY, tr(kLabels[i]));
        row->Add(labels_[i], 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        fields_[i] = placementui::newField(this, kTips[i], kNames[i]);
        row->Add(fields_[i], 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    }
    top->Add(row, 0, wxALL | wxEXPAND, 5);

    auto* buttons = new wxFlexGridSizer(1, 4, 0, 0);
    buttons->AddGrowableCol(2);
    wxButton* accept = placementui::newAcceptButton(this);
    buttons->Add(accept, 0, wxALL, 5);
    buttons->Add(placementui::newDiscardButton(this), 0, wxALL, 5);
    buttons->AddStretchSpacer(1);
    auto* use = new wxButton(this, wxID_ANY, tr("Use ..."));
    use->SetToolTip(tr("Select position from various sources"));
    buttons->Add(use, 0, wxALL, 5);
    top->Add(buttons, 0, wxALL | wxEXPAND, 5);
    SetSizer(top);

    accept->Bind(wxEVT_BUTTON, &TSelCenterDlg::onAccept, this);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_CANCEL); }, wxID_CANCEL);
    useCustom_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        if (!initialising_)
            updateEnabling();
    });
    gridSpace_->Bind(wxEVT_RADIOBUTTON, &TSelCenterDlg::onSpaceChanged, this);
    partSpace_->Bind(wxEVT_RADIOBUTTON, &TSelCenterDlg::onSpaceChanged, this);
    use->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (!initialising_)
            PopupMenu(&useMenu_);
    });
    for (int i = 0; i < 3; ++i)
        Bind(wxEVT_MENU, [this, i](wxCommandEvent&) {
            if (!initialising_)
                useEntry(i);
        }, useIds_[i]);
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

TSelCenterDlg::~TSelCenterDlg() = default;

void TSelCenterDlg::init(TEditorView* view) {
    view_ = view;
    session_ = view ? view->session() : nullptr;
    TEditSelection* selection = session_ ? session_->selection() : nullptr;
    useCustom_->SetValue(selection && selection->hasCustomCenter());
    static_->SetValue(session_ && session_->getUseStaticCenter());
    gridSpace_->SetValue(true);
    partSpace_->SetValue(false);
    TPoint3 p(0, 0, 0);
    if (session_)
        session_->getSelectionCenter(p, true);
    setPosition(p, true);
    updateEnabling();
    initialising_ = false;
}

void TSelCenterDlg::setPosition(TPoint3 p, bool gridRelative) {
    if (partSpace_->GetValue()) {
        if (session_)
            session_->convertMainItemPoint(p, false, gridRelative);
    } else if (!gridRelative && session_) {
        session_->editFrame().pointToLocal(p);
    }
    placementui::writePoint(fields_, p, 3);
}

void TSelCenterDlg::updateEnabling() {
    const bool on = useCustom_->GetValue();
    static_->Enable(on);
    posLabel_->Enable(on);
    for (int i = 0; i < 3; ++i) {
        labels_[i]->Enable(on);
        fields_[i]->Enable(on);
    }
}

void TSelCenterDlg::onSpaceChanged(wxCommandEvent&) {
    if (initialising_ || !session_)
        return;
    TPoint3 p = placementui::readPoint(fields_);
    session_->convertMainItemPoint(p, gridSpace_->GetValue(), true);
    placementui::writePoint(fields_, p, 3);
}

void TSelCenterDlg::useEntry(int entry) {
    if (!session_)
        return;
    TPoint3 p(0, 0, 0);
    switch (entry) {
        case 0:
            if (!selectionAbsoluteCenter(*session_, p))
                session_->getSelectionPos(p, false);
            setPosition(p, false);
            useCustom_->SetValue(true);
            break;
        case 1:
            session_->getSelectionPos(p, false);
            session_->editFrame().pointToLocal(p);
            setPosition(p, true);
            useCustom_->SetValue(false);
            break;
        case 2:
            mainPartAbsoluteCenter(*session_, p);
            setPosition(p, false);
            useCustom_->SetValue(true);
            break;
        default: return;
    }
    updateEnabling();
}

void TSelCenterDlg::onAccept(wxCommandEvent&) {
    if (!session_)
        return;
    TPoint3 p(0, 0, 0);
    if (useCustom_->GetValue()) {
        p = placementui::readPoint(fields_);
        if (partSpace_->GetValue())
            session_->convertMainItemPoint(p, true, false);
        else
            session_->editFrame().pointToWorld(p);
    } else {
        session_->getSelectionPos(p, false);
    }
    session_->setUseStaticCenter(static_->GetValue());
    session_->moveSelectionCenter(p, false);
    EndModal(wxID_OK);
}

void TSelCenterDlg::onPosOriClipAction(const TPosOriClipAction& action) {
    if (action.doCopy) {
        TPosOriClipCtrl::copyPoint(placementui::readPoint(fields_), -1);
        return;
    }
    if (action.doPaste) {
        TPoint3 p;
        if (!TPosOriClipCtrl::pastePoint(p))
            return;
        placementui::writePoint(fields_, p, 3);
    } else if (action.doReset) {
        placementui::writePoint(fields_, TPoint3(0, 0, 0), 3);
    } else {
        return;
    }
    useCustom_->SetValue(true);
    updateEnabling();
}
