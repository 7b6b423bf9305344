/*
 * Binds each placement dialog class to the shared runPropDialog template, which receives the
 * dialog's constructor arguments after the parent window.
 */
#include "dialogs/placement/TPlacementDlgRunners.h"

#include "dialogs/placement/TGridSteppingDlg.h"
#include "dialogs/placement/TManualMoveDlg.h"
#include "dialogs/placement/TRefPropsDlg.h"
#include "dialogs/placement/TRotateDlg.h"
#include "dialogs/placement/TSelCenterDlg.h"

bool runSelCenterDlg(wxWindow* parent, TEditorView* view) { return runPropDialog<TSelCenterDlg>(parent, view); }

bool runManualMoveDlg(wxWindow* parent, TEditorView* view) { return runPropDialog<TManualMoveDlg>(parent, view); }

bool runRotateDlg(wxWindow* parent, TEditorView* view) { return runPropDialog<TRotateDlg>(parent, view); }

// The dialog accepts null lists, but the references here mean that both are present; they must
// outlive the modal run because the dialog keeps their addresses.
bool runGridSteppingDlg(wxWindow* parent, TGridStepping& moves, TRotationStepping& rotations) {
    return runPropDialog<TGridSteppingDlg>(parent, &moves, &rotations);
}

bool runRefPropsDlg(wxWindow* parent, const TSelItem& item, TEditManagerSession* session) {
    return runPropDialog<TRefPropsDlg>(parent, item, session);
}
