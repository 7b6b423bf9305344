// The group and the selection's placement of a path anchor, spring point or spring anchor. With
// two lines of the kind, choosing the other group asks whether the two swap groups.
#pragma once

#include "dialogs/common/TPropDlgBuilder.h"

class TSelItem;
class wxShowEvent;

// What the dialog edits besides the placement.
struct TGenAnchorProps {
    int group = 0;
};

class TGenAnchorPropsDlg : public TPropDlgBuilder {
public:
    TGenAnchorPropsDlg(wxWindow* parent, const TSelItem& item, TEditManagerSession* session);

    // The group of the item's line and the item's placement into the controls.
    void loadData(const TSelItem& item, TEditManagerSession* session);

    wxChoice* groupChoice() const { return group_; }
    TPlacementPanelBase* panel() const { return placementPanel(); }

protected:
    void loadValues() override { loadData(*item_, session()); }
    // Applies the group and the placement at once and ends with OK.
    void onAccept(wxCommandEvent& event) override;

private:
    void onGroupChoice(wxCommandEvent& event);
    // Lays out, fits and centres the dialog once shown.
    void onShow(wxShowEvent& event);

    const TSelItem* item_;
    TGenAnchorProps loaded_;
    wxChoice* group_ = nullptr;
    bool handleGroup_ = false;  // false while building and while the question is open
};

// True when the dialog ended with Accept.
bool runAnchorPropsDlg(wxWindow* parent, const TSelItem& item, TEditManagerSession* session);
