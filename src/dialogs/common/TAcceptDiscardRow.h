// The "Accept" and "Discard" row that ends the property dialogs. Accept is the default button;
// Discard carries the cancel id, so Escape and the close box act as it.
#pragma once

#include <wx/defs.h>

class wxBoxSizer;
class wxButton;
class wxDialog;
class wxSizer;
class wxWindow;

// The tooltips of the two buttons; the run-time dialogs use the first pair, the dialogs with a
// fixed layout the second. A dialog whose accepting button says what it does gives its caption;
// without a discard tip there is no Discard button.
struct TAcceptDiscardTips {
    const char* accept;
    const char* discard;
    const char* acceptCaption = "Accept";
};
constexpr TAcceptDiscardTips kBuilderButtonTips{"Apply and close", "Close and do nothing"};
constexpr TAcceptDiscardTips kFixedButtonTips{"Apply changes and close", "Close without saving changes"};

struct TAcceptDiscardRow {
    wxBoxSizer* row = nullptr;
    wxButton* accept = nullptr;
    wxButton* discard = nullptr;  // null when the tips have no discard tip
};

// The two buttons in a new horizontal row (not yet added to a sizer), sharing its width when
// stretch. acceptId wxID_ANY gives Accept a new id. The caller binds Accept; Discard ends the
// dialog with wxID_CANCEL through wx's own handling unless the caller binds it too.
TAcceptDiscardRow newAcceptDiscardRow(wxWindow* dialog, const TAcceptDiscardTips& tips, wxWindowID acceptId = wxID_ANY,
                                      bool stretch = true);

// The closing row of a dialog laid out by hand: the buttons at their size (Accept as wxID_OK)
// centred at the bottom of top, which then becomes the dialog's sizer, the dialog fitted to it.
// Answers Accept, for the caller to bind.
wxButton* addClosingButtonRow(wxDialog* dialog, wxSizer* top, const TAcceptDiscardTips& tips);
