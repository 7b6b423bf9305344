// Small helpers of the placement dialogs: number fields, rows, the tools' frame and point clip buttons.
#pragma once

#include <wx/string.h>

#include "dialogs/common/TPropDlgBuilder.h"
#include "foundation/TVector.h"

class TEditManagerSession;
class TSelItem;
struct TPosOriClipAction;

class wxBoxSizer;
class wxCheckBox;
class wxPanel;
class wxRadioButton;
class wxStaticText;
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
// The same once the user switched the space the point is shown in; nothing while the dialog
// loads or without a session.
void followSpaceSwitch(TEditManagerSession* session, bool loading, wxTextCtrl* const fields[3], bool toModel);
// A colour number field (the spare width, with its sizer flags) and its "Hexadecimal" switch in
// one row, not yet added to a sizer.
wxBoxSizer* newColorRow(wxWindow* parent, const char* tip, int fieldFlags, wxTextCtrl*& field, wxCheckBox*& hex);
// The two controls side by side in the panel's own sizer.
void setPairSizer(wxWindow* panel, wxWindow* first, wxWindow* second);
// A radio button's caption, tooltip and window name (null: the toolkit's default name).
struct TRadioCaption {
    const char* caption;
    const char* tip;
    const char* name = nullptr;
};
// A new panel (window name as for the radio buttons) holding two radio buttons side by side, the
// first starting their group.
wxPanel* newRadioPair(wxWindow* parent, wxRadioButton*& first, const TRadioCaption& firstCaption,
                      wxRadioButton*& second, const TRadioCaption& secondCaption, const char* panelName = nullptr);
// The frame of the selection tools: no placement box, OK accepts, buttons at their own size.
TPropDlgFrame toolFrame();
// Enables or disables a point row: its caption, the axis labels and the three fields.
void enablePointRow(wxStaticText* caption, wxStaticText* const labels[3], wxTextCtrl* const fields[3], bool on);
// The item's absolute placement; the identity when it has none.
TMatrix itemMatrix(const TSelItem& item);
// A point clip button's copy, paste or reset on the three fields; true when the fields changed.
bool applyPointClipAction(wxTextCtrl* const fields[3], const TPosOriClipAction& action);

}  // namespace placementui
