// Small helpers of the placement dialogs' number fields and buttons.
#pragma once

#include <wx/string.h>

#include "foundation/TVector.h"

class wxButton;
class wxSizer;
class wxTextCtrl;
class wxWindow;

namespace placementui {

// Fixed notation with the decimals, trailing zeros removed.
void writeField(wxTextCtrl* field, double value, int decimals);
// A text that is no number reads as 0.
double readField(wxTextCtrl* field);
void writePoint(wxTextCtrl* const fields[3], const TPoint3& p, int decimals);
TPoint3 readPoint(wxTextCtrl* const fields[3]);
// A plain number field with its tooltip and window name.
wxTextCtrl* newField(wxWindow* parent, const char* tip, const char* name);
// "Accept" (default, "Apply and close" unless tip) and "Discard" (cancel).
wxButton* newAcceptButton(wxWindow* parent, const char* tip = "Apply and close");
wxButton* newDiscardButton(wxWindow* parent, const char* tip = "Close and do nothing");

}  // namespace placementui
