// "Spring section properties": the windings of one spring section and its share of the
// spring's length. Accept commits them as one undoable change.
#pragma once

#include <wx/dialog.h>

class TEditManagerSession;
class TSpringSectionMetaLine;
class wxBoxSizer;
class wxShowEvent;
class wxTextCtrl;

class TSpringSectionDlg : public wxDialog {
public:
    TSpringSectionDlg(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize);
    ~TSpringSectionDlg() override;

    void setData(TSpringSectionMetaLine* line, TEditManagerSession* session);

    wxTextCtrl* windingsField() const { return windings_; }
    wxTextCtrl* proportionField() const { return proportion_; }

private:
    void onAccept(wxCommandEvent& event);
    void onShow(wxShowEvent& event);

    wxBoxSizer* top_ = nullptr;
    TSpringSectionMetaLine* line_ = nullptr;
    TEditManagerSession* session_ = nullptr;
    wxTextCtrl* windings_ = nullptr;
    wxTextCtrl* proportion_ = nullptr;
};

// True when the dialog ended with Accept.
bool runSpringSectionDlg(wxWindow* parent, TSpringSectionMetaLine* line, TEditManagerSession* session);
