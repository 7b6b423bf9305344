// Pieces the path and spring dialogs share: captions through the translation lookup, the
// Accept and Discard row, and reading numbers so that a text that is no number gives 0.
#pragma once

#include <wx/intl.h>
#include <wx/string.h>

#include "foundation/TString.h"
#include "foundation/TUnitValue.h"
#include "dialogs/common/TControlTransfer.h"
#include "foundation/wx/WxString.h"

class TPlacementPanelBase;
class wxButton;
class wxSizer;
class wxTextCtrl;
class wxWindow;

namespace gendlg {

// A caption or tooltip through the translation lookup, for the builder's rows.
inline TString trText(const char* text) { return fromWxString(tr(text)); }

// The client number of a choice's selected item.
inline int clientOf(wxChoice* choice) { return int(reinterpret_cast<intptr_t>(getChoiceClientData(choice, nullptr))); }

// "Accept" (default, "Apply changes and close") and "Discard" (cancel id, "Close without saving
// changes") in a row added to sizer; answers Accept.
wxButton* addButtonRow(wxWindow* dialog, wxSizer* sizer);
// The "Position and orientation" box with its placement panel (into panel), then the button row;
// the dialog is fitted to top, its sizer. Answers Accept.
wxButton* addPlacementAndButtons(wxWindow* dialog, wxSizer* top, TPlacementPanelBase*& panel);
// A caption label in a grid cell.
wxWindow* addCaption(wxWindow* parent, wxSizer* grid, const char* caption);

// The number with three decimals in the user's way; back, a text that is no number is 0.
void writeDouble(wxTextCtrl* field, double value);
double readDouble(wxTextCtrl* field);
int readInt(wxTextCtrl* field);
// The stored form ("12", "5mm", "50%"); back, an empty text is 0 in start's unit.
void writeLength(wxTextCtrl* field, const TUnitValue& value);
TUnitValue readLength(wxTextCtrl* field, const TUnitValue& start);

}  // namespace gendlg
