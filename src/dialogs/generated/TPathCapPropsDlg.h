// The part, colour, group, extra length (path caps) and inline flag of a path or spring cap, and
// the placement of the selection. Accept hands them to the session as one undoable change.
#pragma once

#include <wx/dialog.h>

class TEditManagerSession;
class TLDLineBase;
class TPlacementPanelBase;
class TSelItem;
class wxBoxSizer;
class wxCheckBox;
class wxChoice;
class wxShowEvent;
class wxTextCtrl;

class TPathCapPropsDlg : public wxDialog {
public:
    TPathCapPropsDlg(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize);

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
    TPlacementPanelBase* panel() const { return panel_; }

private:
    void onHexCheck(wxCommandEvent& event);
    void onAccept(wxCommandEvent& event);
    void onDiscard(wxCommandEvent& event);
    void onShow(wxShowEvent& event);

    wxBoxSizer* top_ = nullptr;
    TLDLineBase* line_ = nullptr;
    TEditManagerSession* session_ = nullptr;
    bool hexShown_ = false;
    wxTextCtrl* reference_ = nullptr;
    wxTextCtrl* color_ = nullptr;
    wxCheckBox* hex_ = nullptr;
    wxChoice* group_ = nullptr;
    wxWindow* extraLenCaption_ = nullptr;
    wxTextCtrl* extraLen_ = nullptr;
    wxCheckBox* inline_ = nullptr;
    TPlacementPanelBase* panel_ = nullptr;
};

// True when the dialog ended with Accept.
bool runPathCapPropsDlg(wxWindow* parent, const TSelItem& item, TEditManagerSession* session);
