// The group and the selection's placement of a path anchor, spring point or spring anchor. With
// two lines of the kind, choosing the other group asks whether the two swap groups.
#pragma once

#include <wx/dialog.h>

class TEditManagerSession;
class TLDLineBase;
class TPlacementPanelBase;
class TSelItem;
class wxBoxSizer;
class wxChoice;
class wxShowEvent;

class TGenAnchorPropsDlg : public wxDialog {
public:
    TGenAnchorPropsDlg(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                       const wxSize& size = wxDefaultSize);

    void loadData(const TSelItem& item, TEditManagerSession* session);

    wxChoice* groupChoice() const { return group_; }
    TPlacementPanelBase* panel() const { return panel_; }

private:
    void onGroupChoice(wxCommandEvent& event);
    void onAccept(wxCommandEvent& event);
    void onShow(wxShowEvent& event);

    wxBoxSizer* top_ = nullptr;
    TLDLineBase* line_ = nullptr;
    TEditManagerSession* session_ = nullptr;
    wxChoice* group_ = nullptr;
    TPlacementPanelBase* panel_ = nullptr;
    int loadedGroup_ = 0;
    bool handleGroup_ = false;  // false while building and while the question is open
};

// True when the dialog ended with Accept.
bool runAnchorPropsDlg(wxWindow* parent, const TSelItem& item, TEditManagerSession* session);
