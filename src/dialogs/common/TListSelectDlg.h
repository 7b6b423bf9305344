// A message above a list of items with check boxes, closed with "Accept" or "Discard". A
// derived dialog fills and reads the list and decides through canAccept and canDiscard whether
// a button may close it; Escape and the close box count as "Discard".
#pragma once

#include <wx/dialog.h>

#include "foundation/TString.h"

class wxButton;
class wxCheckListBox;
class wxStaticText;

class TListSelectDlg : public wxDialog {
public:
    TListSelectDlg(wxWindow* parent, const TString& caption, const TString& message);

    // True lets "Accept" end the dialog with wxID_OK.
    virtual bool canAccept() { return true; }
    // True lets "Discard" (Escape, the close box) end the dialog with wxID_CANCEL.
    virtual bool canDiscard() { return true; }

    wxButton* acceptButton() const { return accept_; }
    wxCheckListBox* itemList() const { return items_; }
    wxStaticText* messageText() const { return message_; }
    wxButton* discardButton() const { return discard_; }

private:
    wxButton* accept_ = nullptr;
    wxCheckListBox* items_ = nullptr;
    wxStaticText* message_ = nullptr;
    wxButton* discard_ = nullptr;
};
