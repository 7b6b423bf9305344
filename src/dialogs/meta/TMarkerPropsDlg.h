// "Marker/ selection properties": the name and kind of a marker and its absolute placement;
// Accept hands all three to the session as one undoable change.
#pragma once

#include <wx/dialog.h>

class TEditManagerSession;
class TMarkerMetaLine;
class TPlacementPanelBase;
class TSelItem;
class wxBoxSizer;
class wxRadioButton;
class wxShowEvent;
class wxTextCtrl;

class TMarkerPropsDlg : public wxDialog {
public:
    TMarkerPropsDlg(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize);

    void init(const TSelItem& item, TEditManagerSession* session);

    wxTextCtrl* nameField() const { return name_; }
    wxRadioButton* temporaryButton() const { return temporary_; }
    wxRadioButton* staticButton() const { return static_; }
    TPlacementPanelBase* panel() const { return panel_; }

private:
    void onAccept(wxCommandEvent& event);
    void onDiscard(wxCommandEvent& event);
    void onShow(wxShowEvent& event);

    wxBoxSizer* top_ = nullptr;
    TMarkerMetaLine* marker_ = nullptr;
    TEditManagerSession* session_ = nullptr;
    wxTextCtrl* name_ = nullptr;
    wxRadioButton* temporary_ = nullptr;
    wxRadioButton* static_ = nullptr;
    TPlacementPanelBase* panel_ = nullptr;
};

// True when the dialog ended with Accept.
bool runMarkerPropsDlg(wxWindow* parent, const TSelItem& item, TEditManagerSession* session);
