// Small helpers of the placement dialogs: number fields, rows, the tools' frame and point clip buttons.
#pragma once

#include <wx/string.h>

#include "dialogs/common/TPropDlgBuilder.h"
#include "foundation/TVector.h"

class TEditManagerSession;
struct TPosOriClipAction;

class wxBoxSizer;
class wxCheckBox;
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
// The point in the fields converted between model space (toModel) and main part space.
void convertPointFields(TEditManagerSession& session, wxTextCtrl* const fields[3], bool toModel);
// A colour number field (the spare width, with its sizer flags) and its "Hexadecimal" switch in
// one row, not yet added to a sizer.
wxBoxSizer* newColorRow(wxWindow* parent, const char* tip, int fieldFlags, wxTextCtrl*& field, wxCheckBox*& hex);
// The two controls side by side in the panel's own sizer.
void setPairSizer(wxWindow* panel, wxWindow* first, wxWindow* second);
// The frame of the selection tools: no placement box, OK accepts, buttons at their own size.
TPropDlgFrame toolFrame();
// A point clip button's copy, paste or reset on the three fields; true when the fields changed.
bool applyPointClipAction(wxTextCtrl* const fields[3], const TPosOriClipAction& action);

}  // namespace placementui
