// "Reference / selection properties": the name and colour of the selection's main reference
// line and its placement; Accept applies all three as one undoable change, the other selected
// lines following the main one.
#pragma once

#include <wx/dialog.h>

#include <cstdint>

class TEditManagerSession;
class TLDRefLine;
class TPlacementPanelBase;
class TSelItem;
class wxCheckBox;
class wxTextCtrl;

class TRefPropsDlg : public wxDialog {
public:
    TRefPropsDlg(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize);

    void dataToDialog(const TSelItem& item, TEditManagerSession* session);
    void transferColorCode(uint32_t& code, bool toVariable);

    wxTextCtrl* nameField() const { return name_; }
    wxTextCtrl* colorField() const { return color_; }
    wxCheckBox* hexCheck() const { return hex_; }
    TPlacementPanelBase* panel() const { return panel_; }

private:
    void onAccept(wxCommandEvent& e);
    void onHexToggle(wxCommandEvent& e);

    TLDRefLine* refLine_ = nullptr;
    TEditManagerSession* session_ = nullptr;
    bool partLevel_ = false;
    bool hexShown_ = false;
    wxTextCtrl* name_ = nullptr;
    wxTextCtrl* color_ = nullptr;
    wxCheckBox* hex_ = nullptr;
    TPlacementPanelBase* panel_ = nullptr;
};
