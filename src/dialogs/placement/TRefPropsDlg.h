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

    void transferColorCode(uint32_t& code, bool toVariable);

    wxTextCtrl* nameField() const { return name_; }
    wxTextCtrl* colorField() const { return color_; }
    wxCheckBox* hexCheck() const { return hex_; }
    TPlacementPanelBase* panel() const { return placementPanel(); }

protected:
    void loadValues() override;
    void applyValues() override;

private:
    void transferProps(TRefDlgProps& props, bool toValues);
    void onHexToggle(wxCommandEvent& e);

    TLDRefLine* refLine_ = nullptr;
    TMatrix itemMatrix_;
    bool partLevel_ = false;
    bool hexShown_ = false;
    wxTextCtrl* name_ = nullptr;
    wxTextCtrl* color_ = nullptr;
    wxCheckBox* hex_ = nullptr;
};
