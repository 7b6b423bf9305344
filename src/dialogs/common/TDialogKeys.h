// Keys the fixed dialogs handle alike.
#pragma once

class wxDialog;

// Escape ends the modal dialog with wxID_CANCEL, for dialogs without a Cancel button for the
// toolkit to find; other keys go on.
void endModalOnEscape(wxDialog& dialog);
