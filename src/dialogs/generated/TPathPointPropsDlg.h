// "Path point / selection properties": the type, circle radius and direction, control distances
// and rolls of one path point, and the placement of the whole selection. Accept hands both to
// the session as one undoable change.
#pragma once

#include <wx/dialog.h>

class TEditManagerSession;
class TPathPointMetaLine;
class TPlacementPanelBase;
class TSelItem;
class wxBoxSizer;
class wxChoice;
class wxShowEvent;
class wxTextCtrl;

class TPathPointPropsDlg : public wxDialog {
public:
    TPathPointPropsDlg(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                       const wxSize& size = wxDefaultSize);

    void loadData(const TSelItem& item, TEditManagerSession* session);
    void updateEnabling();

    wxChoice* typeChoice() const { return type_; }
    wxChoice* directionChoice() const { return direction_; }
    wxTextCtrl* radiusField() const { return radius_; }
    wxTextCtrl* prevDistField() const { return prevDist_; }
    wxTextCtrl* prevRollField() const { return prevRoll_; }
    wxTextCtrl* nextDistField() const { return nextDist_; }
    wxTextCtrl* nextRollField() const { return nextRoll_; }
    TPlacementPanelBase* panel() const { return panel_; }

private:
    void onTypeChoice(wxCommandEvent& event);
    void onAccept(wxCommandEvent& event);
    void onDiscard(wxCommandEvent& event);
    void onShow(wxShowEvent& event);

    wxBoxSizer* top_ = nullptr;
    TPathPointMetaLine* line_ = nullptr;
    TEditManagerSession* session_ = nullptr;
    wxChoice* type_ = nullptr;
    wxChoice* direction_ = nullptr;
    wxTextCtrl* radius_ = nullptr;
    wxTextCtrl* prevDist_ = nullptr;
    wxTextCtrl* prevRoll_ = nullptr;
    wxTextCtrl* nextDist_ = nullptr;
    wxTextCtrl* nextRoll_ = nullptr;
    // Captions enabled with their controls: radius, direction, previous, first roll, next, second roll.
    wxWindow* captions_[6] = {};
    TPlacementPanelBase* panel_ = nullptr;
};

// True when the dialog ended with Accept.
bool runPathPointPropsDlg(wxWindow* parent, const TSelItem& item, TEditManagerSession* session);
