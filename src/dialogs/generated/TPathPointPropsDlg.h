// "Path point / selection properties": the type, circle radius and direction, control distances
// and rolls of one path point, and the placement of the whole selection. Accept hands both to
// the session as one undoable change.
#pragma once

#include "dialogs/common/TPropDlgBuilder.h"

class TPathPointMetaLine;
class TSelItem;
class wxShowEvent;
struct TPathPointProps;

class TPathPointPropsDlg : public TPropDlgBuilder {
public:
    TPathPointPropsDlg(wxWindow* parent, const TSelItem& item, TEditManagerSession* session);

    // The point's values and the item's placement into the controls.
    void loadData(const TSelItem& item, TEditManagerSession* session);

    void updateEnabling();

    wxChoice* typeChoice() const { return type_; }
    wxChoice* directionChoice() const { return direction_; }
    wxTextCtrl* radiusField() const { return radius_; }
    wxTextCtrl* prevDistField() const { return prevDist_; }
    wxTextCtrl* prevRollField() const { return prevRoll_; }
    wxTextCtrl* nextDistField() const { return nextDist_; }
    wxTextCtrl* nextRollField() const { return nextRoll_; }
    TPlacementPanelBase* panel() const { return placementPanel(); }

protected:
    void loadValues() override { loadData(*item_, session()); }
    // Applies the point's values and the placement at once and ends with OK.
    void onAccept(wxCommandEvent& event) override;
    void onDiscard(wxCommandEvent& event) override;

private:
    void onTypeChoice(wxCommandEvent& event);
    // Enables, fits and centres the dialog once shown.
    void onShow(wxShowEvent& event);
    // Moves the controls into (toValues) or out of props.
    void transferProps(TPathPointProps& props, bool toValues);
    // A control distance and its roll in one cell.
    void addSideRow(int row, const char* caption, const char* tip, wxWindow*& label, wxTextCtrl*& dist,
                    wxWindow*& rollLabel, wxTextCtrl*& roll);

    TPathPointMetaLine* point_ = nullptr;
    const TSelItem* item_;
    wxChoice* type_ = nullptr;
    wxChoice* direction_ = nullptr;
    wxTextCtrl* radius_ = nullptr;
    wxTextCtrl* prevDist_ = nullptr;
    wxTextCtrl* prevRoll_ = nullptr;
    wxTextCtrl* nextDist_ = nullptr;
    wxTextCtrl* nextRoll_ = nullptr;
    // Captions enabled with their controls: radius, direction, previous, first roll, next, second roll.
    wxWindow* captions_[6] = {};
};

// True when the dialog ended with Accept.
bool runPathPointPropsDlg(wxWindow* parent, const TSelItem& item, TEditManagerSession* session);
