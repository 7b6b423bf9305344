#include "dialogs/generated/TPathPointPropsDlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "dialogs/common/TControlTransfer.h"
#include "dialogs/common/TDialogIcon.h"
#include "dialogs/common/TListHelpers.h"
#include "dialogs/common/TPlacementPanelBase.h"
#include "dialogs/generated/TGenDialogLogic.h"
#include "dialogs/generated/TGenDlgParts.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "ldraw/meta/TPathMetas.h"


namespace {

const char* const kTypeCaptions[] = {"Bezier", "Circle"};
const char* const kDirectionCaptions[] = {"Clockwise on XY", "Counter clockwise on XY", "Clockwise on ZY",
                                          "Counter clockwise on ZY"};

using gendlg::clientOf;

wxTextCtrl* newField(wxWindow* parent, const char* tip) {
    auto* field = new wxTextCtrl(parent, wxID_ANY);
    field->SetToolTip(tr(tip));
    return field;
}

}  // namespace

TPathPointPropsDlg::TPathPointPropsDlg(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxDialog(parent, id, tr("Path point / selection properties"), pos, size, wxDEFAULT_DIALOG_STYLE) {
    top_ = new wxBoxSizer(wxVERTICAL);
    auto* mainBox = new wxStaticBoxSizer(wxVERTICAL, this, tr("Main"));
    wxWindow* p = mainBox->GetStaticBox();
    auto* grid = new wxFlexGridSizer(5, 2, 0, 0);
    grid->AddGrowableCol(1);

    gendlg::addCaption(p, grid, "Type");
    type_ = new wxChoice(p, wxID_ANY);
    type_->SetToolTip(tr("Type of point"));
    grid->Add(type_, 1, wxEXPAND | wxALL, 5);

    captions_[0] = gendlg::addCaption(p, grid, "Radius");
    radius_ = newField(p, "Circle radius");
    grid->Add(radius_, 1, wxEXPAND | wxALL, 5);

    captions_[1] = gendlg::addCaption(p, grid, "Direction");
    direction_ = new wxChoice(p, wxID_ANY);
    direction_->SetToolTip(tr("Direction to take from the previous to the next point in the chain"));
    grid->Add(direction_, 1, wxEXPAND | wxALL, 5);

    auto sideRow = [&](const char* caption, const char* tip, wxWindow*& label, wxTextCtrl*& dist, wxWindow*& rollLabel,
                       wxTextCtrl*& roll) {
        label = gendlg::addCaption(p, grid, caption);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        dist = newField(p, tip);
        row->Add(dist, 1, wxEXPAND | wxRIGHT, 5);
        rollLabel = new wxStaticText(p, wxID_ANY, tr("Roll"));
        row->Add(rollLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
        roll = newField(p, "Roll along skin Y axis in degrees");
        row->Add(roll, 1, wxEXPAND, 0);
        grid->Add(row, 1, wxEXPAND | wxALL, 5);
    };
    sideRow("Previous control point",
            "Distance from point location to bezier curve control point for the previous point.", captions_[2],
            prevDist_, captions_[3], prevRoll_);
    sideRow("Next control point", "Distance from point location to bezier curve control point for the next point.",
            captions_[4], nextDist_, captions_[5], nextRoll_);
    mainBox->Add(grid, 1, wxEXPAND, 0);
    top_->Add(mainBox, 0, wxEXPAND | wxALL, 5);

    wxButton* accept = gendlg::addPlacementAndButtons(this, top_, panel_);

    type_->Bind(wxEVT_CHOICE, &TPathPointPropsDlg::onTypeChoice, this);
    accept->Bind(wxEVT_BUTTON, &TPathPointPropsDlg::onAccept, this);
    Bind(wxEVT_BUTTON, &TPathPointPropsDlg::onDiscard, this, wxID_CANCEL);
    Bind(wxEVT_SHOW, &TPathPointPropsDlg::onShow, this);
    setDialogIcon(this, TString());
}

void TPathPointPropsDlg::loadData(const TSelItem& item, TEditManagerSession* session) {
    session_ = session;
    line_ = dynamic_cast<TPathPointMetaLine*>(item.last());
    const TPathPointProps props = line_ ? pathPointPropsOf(*line_) : TPathPointProps();
    type_->Clear();
    fillChoiceFromTable(type_, props.type, kTypeCaptions, 2);
    gendlg::writeDouble(radius_, props.cirR);
    direction_->Clear();
    fillChoiceFromTable(direction_, props.cirDir, kDirectionCaptions, 4);
    gendlg::writeDouble(prevDist_, props.prevCPDist);
    gendlg::writeDouble(prevRoll_, props.prevYRoll);
    gendlg::writeDouble(nextDist_, props.nextCPDist);
    gendlg::writeDouble(nextRoll_, props.nextYRoll);
    TMatrix matrix;
    if (!item.getAbsMatrix(matrix))
        matrix.setIdentity();
    panel_->init(session, matrix, line_ ? line_->getDecimals(true) : 6, true);
    updateEnabling();
}

void TPathPointPropsDlg::updateEnabling() {
    const bool circle = clientOf(type_) == pptCircle;
    const TPathPointPlace place = line_ ? pathPointPlace(*line_) : TPathPointPlace();
    const TPathPointEnabling e = pathPointEnabling(circle, place);
    const bool states[6] = {e.radius, e.direction, e.prevDist, e.prevRoll, e.nextDist, e.nextRoll};
    wxWindow* controls[6] = {radius_, direction_, prevDist_, prevRoll_, nextDist_, nextRoll_};
    for (int i = 0; i < 6; ++i) {
        controls[i]->Enable(states[i]);
        captions_[i]->Enable(states[i]);
    }
    top_->Layout();
    top_->Fit(this);
}

void TPathPointPropsDlg::onTypeChoice(wxCommandEvent&) { updateEnabling(); }

void TPathPointPropsDlg::onAccept(wxCommandEvent&) {
    panel_->applyValues();
    TPathPointProps props;
    props.type = clientOf(type_);
    props.cirR = gendlg::readDouble(radius_);
    props.cirDir = clientOf(direction_);
    props.prevCPDist = gendlg::readDouble(prevDist_);
    props.prevYRoll = gendlg::readDouble(prevRoll_);
    props.nextCPDist = gendlg::readDouble(nextDist_);
    props.nextYRoll = gendlg::readDouble(nextRoll_);
    // The values a point line takes (what the stored record is compared with).
    props.prevCPDist = std::max(props.prevCPDist, 1.0);
    props.nextCPDist = std::max(props.nextCPDist, 1.0);
    props.cirR = std::max(props.cirR, 2.0);
    props.prevYRoll = std::clamp(props.prevYRoll, -360.0, 360.0);
    props.nextYRoll = std::clamp(props.nextYRoll, -360.0, 360.0);
    const std::optional<TPoint3> centre = panel_->getCustomCenter();
    if (session_)
        session_->applyPathPointPropsMutation(props, panel_->matrix(), centre ? &*centre : nullptr);
    EndModal(wxID_OK);
}

void TPathPointPropsDlg::onDiscard(wxCommandEvent&) { EndModal(wxID_CANCEL); }

void TPathPointPropsDlg::onShow(wxShowEvent& event) {
    if (event.IsShown()) {
        updateEnabling();
        Centre(wxBOTH);
    }
    event.Skip();
}

bool runPathPointPropsDlg(wxWindow* parent, const TSelItem& item, TEditManagerSession* session) {
    if (!dynamic_cast<TPathPointMetaLine*>(item.last()))
        return false;
    TPathPointPropsDlg dialog(parent);
    dialog.loadData(item, session);
    return dialog.ShowModal() == wxID_OK;
}
