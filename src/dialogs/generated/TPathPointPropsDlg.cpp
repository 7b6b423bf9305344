/*
 * Edits one path point together with the placement of the selection it belongs to. The constructor
 * builds the controls, loadData fills them from the point, and the edits then live in the controls
 * until Accept reads them back. Both directions run through transferProps, so a property needs a
 * line in each half of it. updateEnabling takes the type from its choice and not from the point,
 * so it has to run after the choice is filled and again when the user changes it.
 */
#include "dialogs/generated/TPathPointPropsDlg.h"

#include <wx/choice.h>
#include <wx/gbsizer.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <optional>

#include "dialogs/common/TListHelpers.h"
#include "dialogs/generated/TGenDialogLogic.h"
#include "dialogs/generated/TGenDlgParts.h"
#include "dialogs/placement/TPlacementFields.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "ldraw/meta/TPathMetas.h"

namespace {

// The sizes of both tables, 2 and 4, are written by hand in transferProps, so a new caption needs
// a new count there.
const char* const kPathPointTypeCaptions[] = {"Bezier", "Circle"};
const char* const kPathPointDirectionCaptions[] = {"Clockwise on XY", "Counter clockwise on XY", "Clockwise on ZY",
                                                   "Counter clockwise on ZY"};

wxTextCtrl* newPathPointField(wxWindow* parent, const char* tip) {
    auto* field = new wxTextCtrl(parent, wxID_ANY);
    field->SetToolTip(tr(tip));
    return field;
}

}  // namespace

// The cast leaves point_ null when the last item is no path point; loadData and updateEnabling
// then work from default values. item_ keeps the address of the caller's item, which must outlive
// the dialog because loadValues reads through it.
TPathPointPropsDlg::TPathPointPropsDlg(wxWindow* parent, const TSelItem& item, TEditManagerSession* session)
    : TPropDlgBuilder(parent, item.last(), session, gendlg::trText("Path point / selection properties"),
                      TPropDlgFrame::of(TPropDlgFrame::placementAlways).fixedTips()),
      point_(dynamic_cast<TPathPointMetaLine*>(item.last())),
      item_(&item) {
    type_ = addLabelledChoice(0, 0, gendlg::trText("Type"), gendlg::trText("Type of point"), -2);
    captions_[0] = addStaticText(0, 1, gendlg::trText("Radius"));
    radius_ = addTextCtrl(1, 1, gendlg::trText("Circle radius"), -2);
    captions_[1] = addStaticText(0, 2, gendlg::trText("Direction"));
    direction_ =
        addChoice(1, 2, gendlg::trText("Direction to take from the previous to the next point in the chain"), -2);
    addSideRow(3, "Previous control point",
               "Distance from point location to bezier curve control point for the previous point.", captions_[2],
               prevDist_, captions_[3], prevRoll_);
    addSideRow(4, "Next control point",
               "Distance from point location to bezier curve control point for the next point.", captions_[4],
               nextDist_, captions_[5], nextRoll_);
    rowSizer()->AddGrowableCol(1);
    type_->Bind(wxEVT_CHOICE, &TPathPointPropsDlg::onTypeChoice, this);
    Bind(wxEVT_SHOW, &TPathPointPropsDlg::onShow, this);
}

// The pointers come back through references, so the new controls land straight in the caller's
// members and captions_ slots. Both fields have proportion 1 and share the width that the Roll
// caption leaves in the cell.
void TPathPointPropsDlg::addSideRow(int row, const char* caption, const char* tip, wxWindow*& label, wxTextCtrl*& dist,
                                    wxWindow*& rollLabel, wxTextCtrl*& roll) {
    label = addStaticText(0, row, gendlg::trText(caption));
    auto* cell = new wxBoxSizer(wxHORIZONTAL);
    dist = newPathPointField(this, tip);
    cell->Add(dist, 1, wxEXPAND | wxRIGHT, 5);
    rollLabel = new wxStaticText(this, wxID_ANY, tr("Roll"));
    cell->Add(rollLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    roll = newPathPointField(this, "Roll along skin Y axis in degrees");
    cell->Add(roll, 1, wxEXPAND, 0);
    addCustom(cell, 1, row);
}

void TPathPointPropsDlg::transferProps(TPathPointProps& props, bool toValues) {
    if (!toValues) {
        // The choices are emptied before filling because loadData is public and can run again on
        // controls that already hold entries.
        type_->Clear();
        fillChoiceFromTable(type_, props.type, kPathPointTypeCaptions, 2);
        gendlg::writeDouble(radius_, props.cirR);
        direction_->Clear();
        fillChoiceFromTable(direction_, props.cirDir, kPathPointDirectionCaptions, 4);
        gendlg::writeDouble(prevDist_, props.prevCPDist);
        gendlg::writeDouble(prevRoll_, props.prevYRoll);
        gendlg::writeDouble(nextDist_, props.nextCPDist);
        gendlg::writeDouble(nextRoll_, props.nextYRoll);
        return;
    }
    props.type = gendlg::clientOf(type_);
    props.cirR = gendlg::readDouble(radius_);
    props.cirDir = gendlg::clientOf(direction_);
    props.prevCPDist = gendlg::readDouble(prevDist_);
    props.prevYRoll = gendlg::readDouble(prevRoll_);
    props.nextCPDist = gendlg::readDouble(nextDist_);
    props.nextYRoll = gendlg::readDouble(nextRoll_);
    // The values a point line takes (what the stored record is compared with).
    props.prevCPDist = std::max(props.prevCPDist, 1.0);
    // Input beyond a limit is moved to that limit, not refused: a distance of 0.2 becomes 1, a
    // radius of 0 becomes 2, and a roll of 400 becomes 360, not 40.
    props.nextCPDist = std::max(props.nextCPDist, 1.0);
    props.cirR = std::max(props.cirR, 2.0);
    props.prevYRoll = std::clamp(props.prevYRoll, -360.0, 360.0);
    props.nextYRoll = std::clamp(props.nextYRoll, -360.0, 360.0);
}

void TPathPointPropsDlg::loadData(const TSelItem& item, TEditManagerSession*) {
    TPathPointProps props = point_ ? pathPointPropsOf(*point_) : TPathPointProps();
    transferProps(props, false);
    // Without a point there is no line to ask for its decimals, so 6 is used.
    initPlacement(placementui::itemMatrix(item), point_ ? point_->getDecimals(true) : 6, true);
    updateEnabling();
}

void TPathPointPropsDlg::updateEnabling() {
    const bool circle = gendlg::clientOf(type_) == pptCircle;
    const TPathPointPlace place = point_ ? pathPointPlace(*point_) : TPathPointPlace();
    const TPathPointEnabling e = pathPointEnabling(circle, place);
    // These two arrays and captions_ run in parallel: index 2 is the previous distance in all
    // three. Reordering one alone would enable the wrong field or caption.
    const bool states[6] = {e.radius, e.direction, e.prevDist, e.prevRoll, e.nextDist, e.nextRoll};
    wxWindow* controls[6] = {radius_, direction_, prevDist_, prevRoll_, nextDist_, nextRoll_};
    for (int i = 0; i < 6; ++i) {
        controls[i]->Enable(states[i]);
        captions_[i]->Enable(states[i]);
    }
    if (GetSizer()) {
        GetSizer()->Layout();
        GetSizer()->Fit(this);
    }
}

void TPathPointPropsDlg::onTypeChoice(wxCommandEvent&) { updateEnabling(); }

void TPathPointPropsDlg::onAccept(wxCommandEvent&) {
    // The point's values and the placement go to the session in one call, so that they form one
    // change. transferProps has already applied the limits by then.
    applyAndEnd([this](const TMatrix& placed, const TPoint3* centre) {
        TPathPointProps props;
        transferProps(props, true);
        if (session())
            session()->applyPathPointPropsMutation(props, placed, centre);
    });
}

void TPathPointPropsDlg::onDiscard(wxCommandEvent&) { EndModal(wxID_CANCEL); }

void TPathPointPropsDlg::onShow(wxShowEvent& event) {
    // The event also arrives when the dialog is hidden, hence the test. Centring comes last
    // because updateEnabling can change the dialog's size.
    if (event.IsShown()) {
        updateEnabling();
        Centre(wxBOTH);
    }
    event.Skip();
}

bool runPathPointPropsDlg(wxWindow* parent, const TSelItem& item, TEditManagerSession* session) {
    // Tested before the dialog is built, so point_ is set in each dialog opened from here.
    if (!dynamic_cast<TPathPointMetaLine*>(item.last()))
        return false;
    return runPropDialog<TPathPointPropsDlg>(parent, item, session);
}
