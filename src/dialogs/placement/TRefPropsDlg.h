// "Reference / selection properties": the name and colour of the selection's main reference
// line and its placement; Accept applies all three as one undoable change, the other selected
// lines following the main one.
#pragma once

#include <cstdint>

#include "dialogs/common/TPropDlgBuilder.h"

class TLDRefLine;
class TSelItem;

// What the dialog edits besides the placement.
struct TRefDlgProps {
    TString name;
    uint32_t colorCode = 16;
};

class TRefPropsDlg : public TPropDlgBuilder {
public:
    TRefPropsDlg(wxWindow* parent, const TSelItem& item, TEditManagerSession* session);

    // The main reference's name and colour and the item's placement into the controls.
    void dataToDialog(const TSelItem& item, TEditManagerSession* session);
    void transferColorCode(uint32_t& code, bool toVariable);

    wxTextCtrl* nameField() const { return name_; }
    wxTextCtrl* colorField() const { return color_; }
    wxCheckBox* hexCheck() const { return hex_; }
    TPlacementPanelBase* panel() const { return placementPanel(); }

protected:
    void loadValues() override { dataToDialog(*item_, session()); }
    // Applies name, colour and placement at once and ends with OK.
    void onAccept(wxCommandEvent& e) override;

private:
    void transferProps(TRefDlgProps& props, bool toValues);
    void onHexToggle(wxCommandEvent& e);

    TLDRefLine* refLine_ = nullptr;
    const TSelItem* item_;
    bool partLevel_ = false;
    bool hexShown_ = false;
    wxTextCtrl* name_ = nullptr;
    wxTextCtrl* color_ = nullptr;
    wxCheckBox* hex_ = nullptr;
};
