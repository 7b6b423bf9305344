// "Spring section properties": the windings of one spring section and its share of the
// spring's length. Accept commits them as one undoable change.
#pragma once

#include "dialogs/common/TPropDlgBuilder.h"
#include "ldraw/meta/TSpringMetas.h"

class TSpringSectionDlg : public TPropDlgBuilder {
public:
    TSpringSectionDlg(wxWindow* parent, TSpringSectionMetaLine* line, TEditManagerSession* session);

    wxTextCtrl* windingsField() const { return windings_; }
    wxTextCtrl* proportionField() const { return proportion_; }

protected:
    void loadValues() override;
    void applyValues() override;

private:
    TSpringSectionProps props_;
    wxTextCtrl* windings_ = nullptr;
    wxTextCtrl* proportion_ = nullptr;
};

// True when the dialog ended with Accept.
bool runSpringSectionDlg(wxWindow* parent, TSpringSectionMetaLine* line, TEditManagerSession* session);
