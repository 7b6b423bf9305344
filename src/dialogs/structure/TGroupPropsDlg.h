// "Group / selection properties": a group's name, grouping layers and placement; Accept applies
// all of them as one undoable change. A built-in anchor group offers only its placement.
#pragma once

#include <wx/dialog.h>

class TEditManagerSession;
class TPlacementPanelBase;
class TSelGroupSet;
class TSelItem;
class wxBoxSizer;
class wxButton;
class wxStaticText;
class wxTextCtrl;

class TGroupPropsDlg : public wxDialog {
public:
    TGroupPropsDlg(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize);

    // The item holds the group (a group item of the session's selection).
    void dataToDialog(const TSelItem& item, TEditManagerSession* session);

    wxTextCtrl* nameField() const { return name_; }
    wxTextCtrl* layersField() const { return layers_; }
    wxStaticText* nameLabel() const { return nameLabel_; }
    wxStaticText* layersLabel() const { return layersLabel_; }
    TPlacementPanelBase* panel() const { return panel_; }
    wxButton* acceptButton() const { return accept_; }

private:
    void onAccept(wxCommandEvent& e);
    void onDiscard(wxCommandEvent& e);
    void onShow(wxShowEvent& e);

    TSelGroupSet* group_ = nullptr;
    TEditManagerSession* session_ = nullptr;
    wxBoxSizer* top_ = nullptr;
    wxStaticText* nameLabel_ = nullptr;
    wxStaticText* layersLabel_ = nullptr;
    wxTextCtrl* name_ = nullptr;
    wxTextCtrl* layers_ = nullptr;
    TPlacementPanelBase* panel_ = nullptr;
    wxButton* accept_ = nullptr;
};

// True when the change was applied (the dialog ended with Accept).
bool runGroupPropsDlg(wxWindow* parent, const TSelItem& item, TEditManagerSession* session);
