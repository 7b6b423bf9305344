#include "dialogs/placement/TPlacementDlgRunners.h"

#include "dialogs/placement/TGridSteppingDlg.h"
#include "dialogs/placement/TManualMoveDlg.h"
#include "dialogs/placement/TRefPropsDlg.h"
#include "dialogs/placement/TRotateDlg.h"
#include "dialogs/placement/TSelCenterDlg.h"

bool runSelCenterDlg(wxWindow* parent, TEditorView* view) {
    TSelCenterDlg dialog(parent, view);
    return dialog.runModal();
}

bool runManualMoveDlg(wxWindow* parent, TEditorView* view) {
    TManualMoveDlg dialog(parent, view);
    return dialog.runModal();
}

bool runRotateDlg(wxWindow* parent, TEditorView* view) {
    TRotateDlg dialog(parent, view);
    return dialog.runModal();
}

bool runGridSteppingDlg(wxWindow* parent, TGridStepping& moves, TRotationStepping& rotations) {
    TGridSteppingDlg dialog(parent);
    dialog.moveList = &moves;
    dialog.rotList = &rotations;
    return dialog.runModal();
}

bool runRefPropsDlg(wxWindow* parent, const TSelItem& item, TEditManagerSession* session) {
    TRefPropsDlg dialog(parent, item, session);
    return dialog.runModal();
}
