/*
 * Turns Escape into EndModal() while the dialog runs modally; otherwise Skip() passes the key on.
 */
#include "dialogs/common/TDialogKeys.h"

#include <wx/dialog.h>

void endModalOnEscape(wxDialog& dialog) {
    dialog.Bind(wxEVT_CHAR_HOOK, [&dialog](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE && dialog.IsModal())
            dialog.EndModal(wxID_CANCEL);
        else
            event.Skip();
    });
}
