// The part, colour, group, extra length (path caps) and inline flag of a path or spring cap, and
// the placement of the selection. Accept hands them to the session as one undoable change.
#pragma once

#include "dialogs/common/TPropDlgBuilder.h"
#include "foundation/TUnitValue.h"

class TSelItem;
class wxShowEvent;

// What the dialog edits besides the placement; the extra length only of a path cap.
struct TCapDlgProps {
    TString reference;
    unsigned colorCode = 16;
    int group = 0;
    TUnitValue extraLen{0, unitMm};
    bool inlineRef = false;
};

class TPathCapPropsDlg : public TPropDlgBuilder {
public:
    TPathCapPropsDlg(wxWindow* parent, const TSelItem& item, TEditManagerSession* session);

    // The cap's values and the item's placement into the controls.
    void loadData(const TSelItem& item, TEditManagerSession* session);

    // toVariable false writes the code in the form the box shows (remembered); true reads the
    // text in the form last written.
    void transferColor(unsigned& code, bool toVariable);

    wxTextCtrl* referenceField() const { return reference_; }
    wxTextCtrl* colorField() const { return color_; }
    wxCheckBox* hexBox() const { return hex_; }
    wxChoice* groupChoice() const { return group_; }
    wxTextCtrl* extraLengthField() const { return extraLen_; }
    wxCheckBox* inlineBox() const { return inline_; }
    TPlacementPanelBase* panel() const { return placementPanel(); }

protected:
    void loadValues() override { loadData(*item_, session()); }
    // Applies the cap's values and the placement at once and ends with OK.
    void onAccept(wxCommandEvent& event) override;
    void onDiscard(wxCommandEvent& event) override;

private:
    void onHexCheck(wxCommandEvent& event);
    // Lays out, fits and centres the dialog once shown.
    void onShow(wxShowEvent& event);
    // Moves the controls into (toValues) or out of props.
    void transferProps(TCapDlgProps& props, bool toValues);

    const TSelItem* item_;
    bool hexShown_ = false;
    wxTextCtrl* reference_ = nullptr;
    wxTextCtrl* color_ = nullptr;
    wxCheckBox* hex_ = nullptr;
    wxChoice* group_ = nullptr;
    wxWindow* extraLenCaption_ = nullptr;
    wxTextCtrl* extraLen_ = nullptr;
    wxCheckBox* inline_ = nullptr;
};

// True when the dialog ended with Accept.
bool runPathCapPropsDlg(wxWindow* parent, const TSelItem& item, TEditManagerSession* session);
