// The runners of the placement dialogs: each builds its dialog, hands it its data, shows it
// modally and destroys it; true exactly when it ended with OK (after it applied its change).
#pragma once

class TEditManagerSession;
class TEditorView;
class TGridStepping;
class TRotationStepping;
class TSelItem;
class wxWindow;

bool runSelCenterDlg(wxWindow* parent, TEditorView* view);
bool runManualMoveDlg(wxWindow* parent, TEditorView* view);
bool runRotateDlg(wxWindow* parent, TEditorView* view);
// The lists are edited in place, written only by Accept.
bool runGridSteppingDlg(wxWindow* parent, TGridStepping& moves, TRotationStepping& rotations);
bool runRefPropsDlg(wxWindow* parent, const TSelItem& item, TEditManagerSession* session);
