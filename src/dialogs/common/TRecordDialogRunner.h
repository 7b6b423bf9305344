// The runner of an options dialog laid out by hand that edits a record of the caller's.
#pragma once

#include <wx/defs.h>

// transfer (record, false) fills the controls; only when the dialog ends with OK does transfer
// (record, true) read them back into the record. True on OK.
template <class Dialog, class Record>
bool runRecordDialog(Dialog& dialog, Record& record, void (Dialog::*transfer)(Record&, bool)) {
    (dialog.*transfer)(record, false);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    (dialog.*transfer)(record, true);
    return true;
}
